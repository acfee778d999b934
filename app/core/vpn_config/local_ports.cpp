/*
 * Reads the SOCKS port from a configuration, derives the other local ports from it and looks for a
 * shift at which all of them can be bound. Unreadable input falls back to the default port instead
 * of failing. The port list and the bind test reach the search as functions, so it depends on
 * neither.
 */
#include "app/core/vpn_config/local_ports.h"

#include <algorithm>

#include "app/core/vpn_config/port_value.h"

namespace orvantis::vpn {
namespace {

constexpr int kLastShift = 90;
constexpr int kShiftStep = 10;

}  // namespace

int socksPortIn(const nlohmann::ordered_json& config) {
  const auto inbounds = config.find("inbounds");
  if (inbounds == config.end() || !inbounds->is_array()) return kDefaultSocksPort;
  for (const nlohmann::ordered_json& inbound : *inbounds) {
    if (!inbound.is_object() || inbound.value("protocol", nlohmann::ordered_json()) != "socks") continue;
    const auto port = inbound.find("port");
    // The first "socks" inbound decides, even without a usable port; later ones are not consulted.
    return port == inbound.end() ? kDefaultSocksPort : portValue(*port).value_or(kDefaultSocksPort);
  }
  return kDefaultSocksPort;
}

int socksPortOf(std::string_view configText) {
  const nlohmann::ordered_json config = nlohmann::ordered_json::parse(configText, nullptr, false);
  return config.is_object() ? socksPortIn(config) : kDefaultSocksPort;
}

std::vector<int> localPorts(std::string_view configText, int shift) {
  // With SOCKS at 10807, shift 20 gives 10827, 10828 and 10105.
  const int socks = socksPortOf(configText) + shift;
  return {socks, socks + 1, kApiBasePort + shift};
}

bool allPortsFree(const std::vector<int>& ports, const BindTest& bindTest) {
  return std::all_of(ports.begin(), ports.end(), bindTest);
}

std::optional<int> firstFreeShift(const std::function<std::vector<int>(int shift)>& portsForShift,
                                   const BindTest& bindTest) {
  for (int shift = 0; shift <= kLastShift; shift += kShiftStep) {
    if (allPortsFree(portsForShift(shift), bindTest)) return shift;
  }
  return std::nullopt;
}

}  // namespace orvantis::vpn
