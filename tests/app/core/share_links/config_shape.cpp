/*
 * Checks one parsed share link from the outside in and stops at the first mismatch with a message
 * showing the offending part. The entry's own text comes first, then the configuration as raw
 * text, then its parsed sections, and last the server inside the proxy outbound. The order
 * matters, as later steps index members whose presence earlier steps have proved.
 */
#include "tests/app/core/share_links/config_shape.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace orvantis::links::testing {
namespace {

using Json = nlohmann::ordered_json;

// In ordered JSON the order of members counts in comparisons, so a section with the same members
// in another order is a mismatch too.
const Json kFixedInbounds = Json::parse(R"([{
  "tag": "in_proxy", "listen": "127.0.0.1", "port": 10807, "protocol": "socks",
  "settings": {"auth": "noauth", "udp": true},
  "sniffing": {"enabled": true, "destOverride": ["http", "tls", "quic"]}}])");
const Json kDirect = Json::parse(R"({"tag": "direct", "protocol": "freedom", "settings": {"domainStrategy": "AsIs"}})");
const Json kBlackhole = Json::parse(R"({"tag": "blackhole", "protocol": "blackhole"})");
const Json kRouting = Json::parse(R"({"domainStrategy": "AsIs", "rules": []})");

// Where the connection code finds the server: the first element of "vnext"
// or "servers", else "settings" itself.
const Json* ServerOf(const Json& settings) {
  // An empty list, or one whose first element is not an object, is passed over. The returned
  // pointer refers into `settings` and is valid only as long as that is.
  for (const char* key : {"vnext", "servers"}) {
    const auto list = settings.find(key);
    if (list != settings.end() && list->is_array() && !list->empty() && list->front().is_object()) {
      return &list->front();
    }
  }
  return &settings;
}

bool HasControlCharacter(const std::string& text) {
  // Read as unsigned, because with a signed char a UTF-8 byte such as 0xD0 would be -48 and count
  // as below 0x20.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

::testing::AssertionResult HasFixedShape(const ShareLinkEntry& entry) {
  if (HasControlCharacter(entry.url) || HasControlCharacter(entry.remark) || HasControlCharacter(entry.address)) {
    return ::testing::AssertionFailure() << "control character in " << entry.url;
  }
  // The limit is in bytes: 256 bytes are only 128 Cyrillic letters.
  if (entry.remark.size() > 256) return ::testing::AssertionFailure() << "remark too long: " << entry.remark;
  // Searched in the raw text, so it is found at any depth, as a name or within a value.
  if (entry.config.find("allowInsecure") != std::string::npos) {
    return ::testing::AssertionFailure() << "allowInsecure in " << entry.config;
  }
  // With exceptions off, bad JSON gives a discarded value, which becomes a readable failure
  // instead of ending the test.
  const Json config = Json::parse(entry.config, nullptr, false);
  if (config.is_discarded() || !config.is_object()) {
    return ::testing::AssertionFailure() << "not a JSON object: " << entry.config;
  }
  // Ordered JSON writes members back in the order read, so the round trip differs only if the text
  // was formatted differently.
  if (config.dump(2) != entry.config) return ::testing::AssertionFailure() << "not two-space indented";
  std::vector<std::string> keys;
  for (const auto& item : config.items()) keys.push_back(item.key());
  // Compares order as well as names. It must precede the lookups below, since indexing a constant
  // object by a missing name is undefined.
  if (keys != std::vector<std::string>{"log", "inbounds", "outbounds", "routing"}) {
    return ::testing::AssertionFailure() << "sections: " << Json(keys).dump();
  }
  if (config["log"] != Json{{"loglevel", "error"}} || config["inbounds"] != kFixedInbounds ||
      config["routing"] != kRouting) {
    return ::testing::AssertionFailure() << "fixed sections differ: " << entry.config;
  }
  const Json& outbounds = config["outbounds"];
  if (!outbounds.is_array() || outbounds.size() != 3 || outbounds[1] != kDirect || outbounds[2] != kBlackhole) {
    return ::testing::AssertionFailure() << "outbounds differ: " << outbounds.dump();
  }
  const Json& proxy = outbounds[0];
  if (proxy.value("tag", "") != "proxy" || !proxy.contains("settings") || !proxy["settings"].is_object() ||
      !proxy.contains("streamSettings") || !proxy["streamSettings"].is_object()) {
    return ::testing::AssertionFailure() << "proxy outbound malformed: " << proxy.dump();
  }
  const Json* server = ServerOf(proxy["settings"]);
  // The defaults make a missing address compare as "", which would match an empty entry address;
  // the last condition rules that out.
  if (server->value("address", "") != entry.address || server->value("port", 0) != entry.port ||
      entry.address.empty()) {
    return ::testing::AssertionFailure() << "address/port " << entry.address << ":" << entry.port << " not in "
                                         << proxy.dump();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace orvantis::links::testing
