/*
 * Registers the plugin on a fresh host for each test and keeps hold of the engine, kill switch and
 * system services it was given. Call sends a method and returns its id without waiting; Await runs
 * the host until that id is answered, so a test can close a gate, look at the call halfway and
 * then collect its answer.
 */
#pragma once
// The real plugin frame registered on a test host with controllable services.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "channel/status_event.h"
#include "plugin/frame/tessel_vless_plugin.h"
#include "tests/plugin/frame/controllable_services.h"
#include "tests/support/test_host.h"

namespace orvantis::testing {

inline channel::Value Args(std::initializer_list<std::pair<const char*, channel::Value>> entries) {
  channel::Map map;
  // Entries are appended as written, so their order is kept and a repeated key stays in twice.
  for (const auto& [key, value] : entries) map.push_back({channel::Value(key), value});
  return channel::Value(std::move(map));
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTesselVlessPlugin(host.registrar(), PluginServices{engine, killSwitch, system});
  }

  int Call(const std::string& method, const channel::Value& args = channel::Value()) {
    return host.Call(kVlessChannel, method, args);
  }
  channel::Envelope Await(int callId) {
    // A timeout is recorded but does not end the test: Answer is still asked for the call.
    EXPECT_TRUE(host.RunUntil([&] { return host.Answered(callId); })) << "call " << callId;
    return host.Answer(callId);
  }
  channel::Envelope CallAndAwait(const std::string& method,
                                 const channel::Value& args = channel::Value()) {
    return Await(Call(method, args));
  }
  static channel::Value StartArgs(const std::string& config, std::int64_t generation = 1) {
    return Args({{"config", config}, {"remark", "r"}, {"generation", generation}});
  }
  std::vector<channel::StatusEvent> StatusEvents() {
    std::vector<channel::StatusEvent> events;
    for (const channel::Value& value : host.Events(kStatusChannel)) {
      // Values that do not parse are left out, so the count can be below the number delivered.
      if (auto event = channel::ParseStatusEvent(value)) events.push_back(*event);
    }
    return events;
  }
  void Listen() { ASSERT_TRUE(Await(host.Call(kStatusChannel, "listen")).success); }

  std::shared_ptr<ControllableEngine> engine = std::make_shared<ControllableEngine>();
  std::shared_ptr<ControllableKillSwitch> killSwitch = std::make_shared<ControllableKillSwitch>();
  std::shared_ptr<FakeSystemIntegration> system = std::make_shared<FakeSystemIntegration>();
  TestHost host;
};

}  // namespace orvantis::testing
