/*
 * Turns the argument list into a CommandLine, or into the sentence that says why it was refused.
 * Arguments are read strictly as pairs of option and value, and the first problem ends the parse.
 * Options that are absent keep the defaults set in the struct. The helpers report bad text as an
 * empty optional, and parseCommandLine puts the offending value into the message.
 */
#include "tools/devservice/command_line.h"

#include <charconv>

namespace orvantis::devservice {
namespace {

// from_chars stops at the first character it cannot use, so the comparison with the end is what
// refuses trailing text: "80x" reads 80 but leaves end one short. 65535 passes, 65536 does not.
std::optional<int> parsePort(std::string_view text) {
  int port = -1;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (problem != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) return std::nullopt;
  return port;
}

std::optional<ListenAddress> parseListenAddress(const std::string& text) {
  // The last colon is the separator, so a host that holds colons itself stays whole.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  const auto port = parsePort(std::string_view(text).substr(colon + 1));
  if (!port) return std::nullopt;
  return ListenAddress{text.substr(0, colon), static_cast<std::uint16_t>(*port)};
}

}  // namespace

std::variant<CommandLine, std::string> parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // This comes before the option is recognised, so an unknown word in last place is reported as
    // lacking a value.
    if (i + 1 >= arguments.size()) return "missing value for " + option;
    const std::string& value = arguments[++i];
    if (option == "--state-dir") {
      line.stateDir = value;
    } else if (option == "--data") {
      line.data = value;
    } else if (option == "--faults") {
      line.faults = value;
    } else if (option == "--primary" || option == "--cdn" || option == "--subscription" || option == "--profiles" ||
               option == "--control") {
      const auto address = parseListenAddress(value);
      if (!address) return "not HOST:PORT: " + value;
      (option == "--primary"        ? line.primary
       : option == "--cdn"          ? line.cdn
       : option == "--subscription" ? line.subscription
       : option == "--profiles"     ? line.profiles
                                    : line.control) = *address;
    } else if (option == "--server") {
      const std::size_t equals = value.find('=');
      const auto port = equals == std::string::npos ? std::nullopt : parsePort(std::string_view(value).substr(equals + 1));
      // Port 0 is refused here, though a listen address may have it.
      if (!port || *port == 0 || equals == 0) return "not NAME=PORT: " + value;
      // A repeated name overwrites its earlier port.
      line.serverPorts[value.substr(0, equals)] = *port;
    } else {
      return "unknown option " + option;
    }
  }
  if (line.stateDir.empty()) return "--state-dir is required";
  return line;
}

}  // namespace orvantis::devservice
