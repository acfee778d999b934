/*
 * Observes the program through the system rather than through its own objects: the proxy settings
 * give the local ports, a request through the HTTP port shows whether traffic passes, and /proc
 * shows which processes were started with files of a folder.
 */
#include "tests/app/outside/outside_view.h"

#include <charconv>
#include <fstream>
#include <iterator>

#include "plugin/platform/system_proxy.h"
#include "tests/support/child_process_posix.h"
#include "tests/support/loopback_http_client.h"
#include "tests/support/loopback_socket.h"

namespace orvantis::testing {
namespace {

// Accepts only a whole decimal number from 1 to 65535. Parsing into an int lets 70000 be read and
// then refused by range, and "8080x" fails because parsing stops before the end.
std::optional<std::uint16_t> portOf(const std::string& text) {
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || port <= 0 || port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

// The arguments in cmdline are separated by NUL bytes, so "a\0b\0" gives "a" and "b". A file that
// cannot be read gives an empty list.
std::vector<std::string> argumentsOf(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/cmdline", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  for (std::size_t begin = 0; begin < text.size();) {
    const std::size_t end = text.find('\0', begin);
    arguments.push_back(text.substr(begin, end - begin));
    begin = end == std::string::npos ? text.size() : end + 1;
  }
  return arguments;
}

}  // namespace

std::optional<LocalProxy> localProxyInEffect() {
  const std::optional<platform::ProxySettings> current = platform::ReadSystemProxy();
  // The values are compared with their single quotes included, so stripping the quotes would make
  // every match fail.
  if (!current || current->at("mode") != "'manual'" || current->at("socks.host") != "'127.0.0.1'" ||
      current->at("http.host") != "'127.0.0.1'") {
    return std::nullopt;
  }
  const std::optional<std::uint16_t> socks = portOf(current->at("socks.port"));
  const std::optional<std::uint16_t> http = portOf(current->at("http.port"));
  if (!socks || !http) return std::nullopt;
  return LocalProxy{*socks, *http};
}

std::optional<std::string> fetchThroughHttpProxy(std::uint16_t httpPort, std::uint16_t webPort) {
  UniqueFd connection = ConnectLoopback(httpPort);
  if (!connection.valid()) return std::nullopt;
  // A request to a proxy names the full URL, not just the path.
  const std::string target = "http://127.0.0.1:" + std::to_string(webPort) + "/";
  return HttpGetBody(connection.get(), target, "127.0.0.1");
}

std::vector<pid_t> processesUsing(const std::filesystem::path& folder) {
  // Joining with an empty name adds a trailing slash, so "/tmp/a" does not match "/tmp/ab/file".
  const std::string prefix = (folder / "").string();
  std::vector<pid_t> found;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    pid_t pid = 0;
    const auto [last, problem] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // Entries of /proc that are not entirely a number are not processes.
    if (problem != std::errc() || last != name.data() + name.size()) continue;
    for (const std::string& argument : argumentsOf(name)) {
      if (argument.rfind(prefix, 0) == 0 && ProcessIsRunning(pid)) {
        found.push_back(pid);
        break;
      }
    }
  }
  return found;
}

}  // namespace orvantis::testing
