/*
 * Gathers the arguments of the native start call and derives two things from the input: the
 * normalised configuration and whether it contains a tun inbound. Empty lists become absent
 * values. A configuration that fails its checks throws, so no partly filled arguments reach the
 * caller.
 */
#include "app/core/vpn_config/start_request.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/core/vpn_config/start_config.h"

namespace orvantis::vpn {
namespace {

std::optional<std::vector<std::string>> noneWhenEmpty(std::vector<std::string> list) {
  if (list.empty()) return std::nullopt;
  return list;
}

}  // namespace

bool hasTunInbound(std::string_view config) {
  // With exceptions off, malformed text yields a discarded value, which is not an object and gives
  // false.
  const nlohmann::ordered_json decoded = nlohmann::ordered_json::parse(config, nullptr, false);
  if (!decoded.is_object()) return false;
  const auto inbounds = decoded.find("inbounds");
  if (inbounds == decoded.end() || !inbounds->is_array()) return false;
  return std::any_of(inbounds->begin(), inbounds->end(), [](const nlohmann::ordered_json& inbound) {
    return inbound.is_object() && inbound.value("protocol", nlohmann::ordered_json()) == "tun";
  });
}

StartVlessArguments startVlessArguments(std::int64_t generation, std::string remark, std::string_view config,
                                        std::vector<std::string> blockedApps, std::vector<std::string> bypassSubnets,
                                        bool proxyOnly) {
  StartVlessArguments arguments;
  arguments.generation = generation;
  arguments.remark = std::move(remark);
  arguments.config = normalizeStartConfig(config);
  arguments.blockedApps = noneWhenEmpty(std::move(blockedApps));
  arguments.bypassSubnets = noneWhenEmpty(std::move(bypassSubnets));
  arguments.proxyOnly = proxyOnly;
  // Looks at the normalised text, so the flag describes the configuration that is actually handed
  // over.
  arguments.nativeTun = hasTunInbound(arguments.config);
  return arguments;
}

}  // namespace orvantis::vpn
