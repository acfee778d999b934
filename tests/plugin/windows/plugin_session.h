#pragma once
// The real plugin DLL next to the test program, registered on a test host,
// as the application loads it.

#include <chrono>
#include <string>

#include "channel/plugin_registrar.h"
#include "tests/plugin/windows/process_checks.h"
#include "tests/support/shared_library.h"
#include "tests/support/test_host.h"

namespace orvantis::testing {

class PluginSession {
 public:
  PluginSession() : library_((ProgramFolder() / "tessel_vless_windows_plugin.dll").string()) {
    auto entry = reinterpret_cast<OrvantisPluginRegisterFunction>(
        library_.Symbol("TesselVlessPluginRegisterWithRegistrar"));
    if (entry == nullptr) return;
    entry(host_.registrar());
    loaded_ = true;
  }

  bool loaded() const { return loaded_; }
  TestHost& host() { return host_; }

  // Calls a method of `tessel_vless` and waits for its answer.
  channel::Envelope Call(const std::string& method, const channel::Value& args = channel::Value(),
                         std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    const int id = host_.Call("tessel_vless", method, args);
    host_.RunUntil([&] { return host_.Answered(id); }, timeout);
    return host_.Answer(id);
  }

 private:
  SharedLibrary library_;
  TestHost host_;
  bool loaded_ = false;
};

}  // namespace orvantis::testing
