#pragma once
// What the servers screen shows of measurements: the delays measured, and
// whether a run is going, was skipped or ran out of time.

#include <QString>

#include "app/core/probes/best_choice.h"

namespace orvantis::probes {

struct ProbeState {
  DelayList delays;  // by server link, in the order measured; below 1 failed
  bool running = false;
  bool skippedWhileConnected = false;
  bool incomplete = false;

  bool hasResults() const { return !delays.empty(); }
  std::optional<int> delayOf(const QString& link) const;
  // Sets the link's delay, keeping its place when it was measured before.
  void put(const QString& link, int delayMs);
  bool operator==(const ProbeState&) const = default;
};

// Whose run the probe state is: a newer run or a cancel takes it over, and
// the older run's remaining steps find they no longer own it.
class ProbeRunGate {
 public:
  int begin() { return ++counter_; }
  void cancel() { ++counter_; }
  bool owns(int ticket) const { return ticket == counter_; }

 private:
  int counter_ = 0;
};

}  // namespace orvantis::probes
