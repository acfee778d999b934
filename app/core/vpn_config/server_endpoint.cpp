/*
 * Finds the server's address or port by parsing the text and walking the outbounds tagged "proxy".
 * Both public functions share one search and differ only in the key and in the test a value must
 * pass. A value that fails the test counts as absent, and the search goes on to the next place.
 */
#include "app/core/vpn_config/server_endpoint.h"

#include <functional>
#include <limits>

#include <nlohmann/json.hpp>

namespace orvantis::vpn {
namespace {

using nlohmann::ordered_json;
using Accepts = std::function<bool(const ordered_json&)>;

// The value of `key` in the server entry of the "proxy" outbound, when it passes `accepts`.
std::optional<ordered_json> serverField(std::string_view configText, const char* key, const Accepts& accepts) {
  const ordered_json config = ordered_json::parse(configText, nullptr, false);
  if (!config.is_object()) return std::nullopt;
  const auto outbounds = config.find("outbounds");
  if (outbounds == config.end() || !outbounds->is_array()) return std::nullopt;
  const auto acceptedIn = [&](const ordered_json& object) -> std::optional<ordered_json> {
    const auto field = object.find(key);
    if (field == object.end() || !accepts(*field)) return std::nullopt;
    return *field;
  };
  for (const ordered_json& outbound : *outbounds) {
    if (!outbound.is_object() || outbound.value("tag", ordered_json()) != "proxy") continue;
    const auto settings = outbound.find("settings");
    if (settings == outbound.end() || !settings->is_object()) continue;
    // "vnext" is tried before "servers", and "settings" itself comes last. For the port, a first
    // "vnext" entry with "port": "443" is refused as text, and a first "servers" entry with 8443
    // then supplies the result.
    for (const char* list : {"vnext", "servers"}) {
      const auto entries = settings->find(list);
      if (entries == settings->end() || !entries->is_array() || entries->empty() || !entries->front().is_object()) {
        continue;
      }
      if (std::optional<ordered_json> found = acceptedIn(entries->front())) return found;
    }
    if (std::optional<ordered_json> found = acceptedIn(*settings)) return found;
  }
  return std::nullopt;
}

bool isIntegralNumber(const ordered_json& value) {
  constexpr auto lowest = std::numeric_limits<int>::min();
  constexpr auto highest = std::numeric_limits<int>::max();
  // This test keeps the conversion to int in serverPortOf within range. The parser stores
  // non-negative integers as unsigned, so they need only the upper bound here, and the signed
  // branch below is left with negative numbers and needs only the lower one.
  if (value.is_number_unsigned()) return value.get<unsigned long long>() <= static_cast<unsigned>(highest);
  if (value.is_number_integer()) return value.get<long long>() >= lowest;
  // A fraction is cut off; a value beyond int is no port.
  return value.is_number_float() && value.get<double>() >= lowest && value.get<double>() <= highest;
}

}  // namespace

std::optional<std::string> serverAddressOf(std::string_view configText) {
  const std::optional<ordered_json> address =
      serverField(configText, "address", [](const ordered_json& value) { return value.is_string(); });
  if (!address) return std::nullopt;
  return address->get<std::string>();
}

std::optional<int> serverPortOf(std::string_view configText) {
  const std::optional<ordered_json> port = serverField(configText, "port", isIntegralNumber);
  if (!port) return std::nullopt;
  // The conversion truncates, so 443.7 becomes 443.
  return port->get<int>();
}

}  // namespace orvantis::vpn
