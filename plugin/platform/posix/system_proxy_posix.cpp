// GNOME's proxy settings through the `gsettings` tool (absolute path, one
// argument per value, no shell). Without a session bus the default backend
// accepts `set` and silently keeps nothing, so every write is read back.

#include <algorithm>
#include <array>
#include <string_view>

#include "plugin/platform/run_with_deadline.h"
#include "plugin/platform/system_proxy.h"

namespace orvantis::platform {
namespace {

constexpr char kTool[] = "/usr/bin/gsettings";
// The limit is for one command: writing all eight values takes eight `set` and eight `get` runs,
// each with five seconds of its own.
constexpr std::chrono::seconds kDeadline{5};

struct Key {
  const char* name;  // our name of the value
  const char* schema;
  const char* key;
};

// Reading, writing and the name check all walk this table, so a value added here reaches all
// three.
constexpr std::array<Key, 8> kKeys{{
    {"mode", "org.gnome.system.proxy", "mode"},
    {"ignore-hosts", "org.gnome.system.proxy", "ignore-hosts"},
    {"http.host", "org.gnome.system.proxy.http", "host"},
    {"http.port", "org.gnome.system.proxy.http", "port"},
    {"https.host", "org.gnome.system.proxy.https", "host"},
    {"https.port", "org.gnome.system.proxy.https", "port"},
    {"socks.host", "org.gnome.system.proxy.socks", "host"},
    {"socks.port", "org.gnome.system.proxy.socks", "port"},
}};

// None covers a tool that did not start, ran out of time or failed, as the exit code is then not
// 0. The trailing newline goes, so the text can be compared with what was written.
std::optional<std::string> Run(std::vector<std::string> arguments) {
  ProcessOptions options;
  options.program = kTool;
  options.arguments = std::move(arguments);
  CommandResult result = RunWithDeadline(options, kDeadline);
  if (result.exitCode != 0) return std::nullopt;
  while (!result.output.empty() && (result.output.back() == '\n' || result.output.back() == '\r')) {
    result.output.pop_back();
  }
  return result.output;
}

}  // namespace

// All or nothing: one unreadable key gives none, so a partial map is not mistaken for the full
// state.
std::optional<ProxySettings> ReadSystemProxy() {
  ProxySettings settings;
  for (const Key& key : kKeys) {
    std::optional<std::string> value = Run({"get", key.schema, key.key});
    if (!value) return std::nullopt;
    settings[key.name] = std::move(*value);
  }
  return settings;
}

bool WriteSystemProxy(const ProxySettings& settings) {
  for (const Key& key : kKeys) {
    // A name the table does not know is not sent here; it fails the comparison below.
    const auto it = settings.find(key.name);
    if (it == settings.end()) continue;
    if (!Run({"set", key.schema, key.key, it->second})) return false;
  }
  // The comparison is by text, so values must be in the form the tool prints: 'manual' with its
  // quotes matches, the bare word does not.
  const std::optional<ProxySettings> kept = ReadSystemProxy();
  if (!kept) return false;
  for (const auto& [name, value] : settings) {
    const auto it = kept->find(name);
    if (it == kept->end() || it->second != value) return false;
  }
  return true;
}

bool CanWrite(const ProxySettings& settings) {
  for (const auto& [name, value] : settings) {
    const bool known = std::any_of(kKeys.begin(), kKeys.end(), [&](const Key& key) { return name == key.name; });
    if (!known) return false;
  }
  return true;
}

// Strings carry their own single quotes and ports are bare digits: httpPort 8080 becomes 8080 for
// both http and https.
ProxySettings LocalProxySettings(int socksPort, int httpPort) {
  const std::string host = "'127.0.0.1'";
  return {
      {"mode", "'manual'"},
      {"ignore-hosts",
       "['localhost', '127.0.0.0/8', '::1', '10.0.0.0/8', '172.16.0.0/12', '192.168.0.0/16']"},
      {"http.host", host},
      {"http.port", std::to_string(httpPort)},
      {"https.host", host},
      {"https.port", std::to_string(httpPort)},
      {"socks.host", host},
      {"socks.port", std::to_string(socksPort)},
  };
}

}  // namespace orvantis::platform
