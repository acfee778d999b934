/*
 * Rewrites an xray configuration for v2ray, working on TranslateConfig's own by-value argument.
 * The inbounds and outbounds are walked first, with shared handling of their stream settings, and
 * the api's listener then becomes an additional inbound and routing rule. Most members that are
 * absent or of an unexpected type are passed over, while a setting that cannot keep its meaning
 * throws UntranslatableConfig, so the caller gets a full translation or none.
 */
#include "tools/xray-compat/config_translation.h"

#include "tools/xray-compat/listen_address.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace orvantis::xray_compat {
namespace {

using Json = nlohmann::ordered_json;

// Transport names v2ray 4.34 accepts, aliases included.
constexpr std::array<std::string_view, 10> kV2rayNetworks = {
    "tcp", "kcp", "mkcp", "ws", "websocket", "http", "h2", "domainsocket", "ds", "quic"};

constexpr std::array<std::string_view, 2> kV2raySniffers = {"http", "tls"};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The parameter is unsigned char because tolower is undefined for negative values, which a plain
// char can hold for bytes outside ASCII.
std::string Lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Calls `visit` on every element of config[key] when that is an array of objects.
template <typename Visit>
void ForEachObject(Json& config, const char* key, Visit visit) {
  // A missing key or a value that is not an array is no error here, and elements that are not
  // objects stay in the array unvisited.
  auto found = config.find(key);
  if (found == config.end() || !found->is_array()) {
    return;
  }
  for (Json& item : *found) {
    if (item.is_object()) {
      visit(item);
    }
  }
}

void TranslateStream(Json& stream) {
  if (auto network = stream.find("network"); network != stream.end() && network->is_string()) {
    const std::string name = network->get<std::string>();
    // Lower case is used for the comparison only: "WS" is accepted and stays "WS" in the
    // configuration.
    if (!Contains(kV2rayNetworks, Lowercase(name))) {
      throw UntranslatableConfig("transport \"" + name + "\" is not supported by v2ray 4.34");
    }
  }
  if (auto security = stream.find("security"); security != stream.end() && security->is_string()) {
    const std::string name = security->get<std::string>();
    // Unlike the transport, this is compared as written, so "TLS" is refused. An absent or empty
    // value passes as no security.
    if (!name.empty() && name != "none" && name != "tls") {
      throw UntranslatableConfig("stream security \"" + name + "\" is not supported by v2ray 4.34");
    }
  }
  if (auto tls = stream.find("tlsSettings"); tls != stream.end() && tls->is_object()) {
    tls->erase("fingerprint");
  }
}

void TranslateSniffing(Json& sniffing) {
  // v2ray routes by the sniffed name too, it only also connects to it, so
  // the same names are blocked.
  sniffing.erase("routeOnly");
  // Only metadata sniffers (fakedns) work then, and v2ray has none of them.
  if (sniffing.value("metadataOnly", false) == true) {
    sniffing["enabled"] = false;
  }
  sniffing.erase("metadataOnly");
  auto protocols = sniffing.find("destOverride");
  if (protocols == sniffing.end() || !protocols->is_array()) {
    return;
  }
  // ["http", "quic", "tls"] becomes ["http", "tls"]. When nothing is left the member remains as an
  // empty array, and an absent one is not added.
  Json kept = Json::array();
  for (const Json& protocol : *protocols) {
    if (protocol.is_string() && Contains(kV2raySniffers, protocol.get<std::string>())) {
      kept.push_back(protocol);
    }
  }
  *protocols = std::move(kept);
}

void TranslateInbound(Json& inbound) {
  if (auto sniffing = inbound.find("sniffing"); sniffing != inbound.end() && sniffing->is_object()) {
    TranslateSniffing(*sniffing);
  }
  if (auto stream = inbound.find("streamSettings"); stream != inbound.end() && stream->is_object()) {
    TranslateStream(*stream);
  }
}

void TranslateOutbound(Json& outbound) {
  if (auto stream = outbound.find("streamSettings"); stream != outbound.end() && stream->is_object()) {
    TranslateStream(*stream);
  }
  // A missing protocol reads as an empty text and so ends here too; only VLESS users lose their
  // `flow`.
  if (outbound.value("protocol", "") != "vless") {
    return;
  }
  auto settings = outbound.find("settings");
  if (settings == outbound.end() || !settings->is_object()) {
    return;
  }
  ForEachObject(*settings, "vnext", [](Json& server) {
    ForEachObject(server, "users", [](Json& user) { user.erase("flow"); });
  });
}

void MoveApiListenerToInbound(Json& config) {
  auto api = config.find("api");
  if (api == config.end() || !api->is_object() || !api->contains("listen")) {
    return;
  }
  if (!(*api)["listen"].is_string() || !api->contains("tag") || !(*api)["tag"].is_string()) {
    throw UntranslatableConfig("api.listen needs a string address and a string api.tag");
  }
  const ListenAddress address = ParseListen((*api)["listen"].get<std::string>(), "api.listen");
  // A copy, not a reference: `api` points into `config`, where the erase and the insertions below
  // may move members. For the same reason `api` must not be used after those insertions.
  const Json tag = (*api)["tag"];
  api->erase("listen");

  Json inbound = Json::object();
  inbound["tag"] = tag;
  inbound["listen"] = address.host;
  inbound["port"] = address.port;
  inbound["protocol"] = "dokodemo-door";
  inbound["settings"] = Json{{"address", address.host}};
  // Both members exist before references are taken: inserting a key into an
  // ordered object may move its other members.
  if (config["inbounds"].is_null()) {
    config["inbounds"] = Json::array();
  }
  if (config["routing"].is_null()) {
    config["routing"] = Json::object();
  }
  Json& inbounds = config["inbounds"];
  Json& routing = config["routing"];
  if (!inbounds.is_array() || !routing.is_object()) {
    throw UntranslatableConfig("inbounds must be an array and routing an object");
  }
  // Indexing creates a missing member as null, so absent and null rules both become an empty
  // array; the same holds for inbounds and routing above.
  if (routing["rules"].is_null()) {
    routing["rules"] = Json::array();
  }
  Json& rules = routing["rules"];
  if (!rules.is_array()) {
    throw UntranslatableConfig("routing.rules must be an array");
  }
  inbounds.push_back(std::move(inbound));

  Json rule = Json::object();
  rule["type"] = "field";
  rule["inboundTag"] = Json::array({tag});
  rule["outboundTag"] = tag;
  // v2ray takes the first rule that matches, so behind a broader rule the api's traffic could be
  // sent elsewhere.
  rules.insert(rules.begin(), std::move(rule));
}

}  // namespace

Json TranslateConfig(Json config) {
  if (!config.is_object()) {
    throw UntranslatableConfig("the configuration is not a JSON object");
  }
  if (auto log = config.find("log"); log != config.end() && log->is_object()) {
    log->erase("dnsLog");
  }
  ForEachObject(config, "inbounds", TranslateInbound);
  ForEachObject(config, "outbounds", TranslateOutbound);
  // Runs after the walk over the inbounds, so the inbound it adds is not itself translated.
  MoveApiListenerToInbound(config);
  config.erase("metrics");
  return config;
}

}  // namespace orvantis::xray_compat
