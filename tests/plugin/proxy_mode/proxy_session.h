#pragma once
// What the plugin's connection tests share (proxy mode, and the Linux full
// tunnel's): an isolated environment (temporary folder, GNOME proxy settings
// in a key file, the plugin's state), the far end (a VLESS server on v2ray
// and an HTTP server behind it), the client configuration the application
// would send, the real plugin library registered on a test host, and the
// core processes it starts.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "plugin/platform/system_proxy.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_vless_server.h"
#include "tests/support/shared_library.h"
#include "tests/support/test_host.h"

namespace orvantis::testing {

inline constexpr char kPageBody[] = "через туннель";

// Points TMPDIR, XDG_RUNTIME_DIR, XDG_CONFIG_HOME, XDG_STATE_HOME and the
// GSettings backend at a fresh folder of the test's own (inherited by every
// child). The first call decides for the whole test program: GLib and the
// plugin keep the folders they saw first, so later calls return the same.
std::filesystem::path IsolateEnvironment(const std::string& name);

// A proxy configured by "the user" before the app ran.
platform::ProxySettings UsersOwnProxy();

// The configuration the application prepares for a VLESS server, with SOCKS
// and HTTP inbounds on the given ports.
std::string ClientConfig(std::uint16_t socksPort, std::uint16_t httpPort, std::uint16_t serverPort);

// The plugin library file next to the test program.
std::string PluginFile();

class PluginSession {
 public:
  PluginSession();
  bool loaded() const { return loaded_; }
  // Calls a method of `tessel_vless` and waits for its answer.
  channel::Envelope Call(const std::string& method, const channel::Value& args = channel::Value(),
                         std::chrono::milliseconds timeout = std::chrono::seconds(30));
  TestHost& host() { return host_; }

 private:
  SharedLibrary library_;
  TestHost host_;
  bool loaded_ = false;
};

// The core processes under `parent`: the adapter and the v2ray it runs (not
// the short statistics queries, which run the same program).
std::vector<pid_t> CoreProcessesUnder(pid_t parent);

// Configuration files of proxy runs in the runtime folder.
int ConfigFilesIn(const std::filesystem::path& runtime);

}  // namespace orvantis::testing
