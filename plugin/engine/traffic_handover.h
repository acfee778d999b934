#pragma once
// How the machine's traffic reaches the core of a run, and how it is given
// back: the system proxy in proxy mode, the traffic steering of the Linux
// full tunnel, the virtual adapter and route rows of the Windows one. One
// handover serves one run of the core.
//
// The core service calls Prepare before the core starts, Engage once the
// core serves, and Release exactly once after an Engage that returned true
// (when the run is stopped, and also when the core ended on its own, so the
// machine is never left pointing at a core that is gone); AfterCore follows
// once the core is gone. All of them come from the run's own thread.

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace orvantis::engine {

struct CoreRunConfig {
  std::string text;
  // Loopback ports that accept connections once the core serves; the core
  // counts as serving when all of them do. Empty: the run cannot serve.
  std::vector<int> servingPorts;
  std::string apiAddress;  // host:port of the statistics interface
  int metricsPort = 0;     // 0 when the core has no metrics endpoint
};

class TrafficHandover {
 public:
  virtual ~TrafficHandover() = default;
  // The configuration the core runs with, from the application's; none when
  // it cannot run (Problem says why when there is more to say).
  virtual std::optional<CoreRunConfig> Prepare(const std::string& config) = 0;
  // Hands the traffic to the serving core; false fails the start. Whatever
  // it waits for, it gives up as soon as `active` turns false (the run is
  // being stopped).
  virtual bool Engage(const std::atomic<bool>& active) = 0;
  virtual void Release() = 0;
  // After Release, once the core has been ended: for what goes with it.
  virtual void AfterCore() {}
  // How much longer than a run of the core alone a start may take, for
  // what Engage waits for.
  virtual std::chrono::milliseconds EngageAllowance() const { return {}; }
  // Why Prepare or Engage failed, in words for the person; empty when there
  // is nothing to say beyond that the connection did not start.
  virtual std::string Problem() const = 0;
  // The source its diagnostics records carry.
  virtual const char* DiagnosticSource() const = 0;
};

}  // namespace orvantis::engine
