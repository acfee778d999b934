/*
 * Checks a start configuration, then builds a tidied copy and encodes it without whitespace. The
 * checks throw at the first failure, and only a value that passes reaches the recursive copy,
 * which descends through objects and arrays. Because the checks see the value before tidying, a
 * null "log" is an error even though tidying would have dropped it.
 */
#include "app/core/vpn_config/start_config.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/vpn_config/port_value.h"

namespace orvantis::vpn {
namespace {

using nlohmann::ordered_json;

void require(bool condition, const char* message) {
  if (!condition) throw StartConfigError(message);
}

bool hasNonEmptyText(const ordered_json& object, const char* key) {
  const auto value = object.find(key);
  return value != object.end() && value->is_string() && !value->get_ref<const std::string&>().empty();
}

bool isListOfObjects(const ordered_json& value) {
  return value.is_array() &&
         std::all_of(value.begin(), value.end(), [](const ordered_json& entry) { return entry.is_object(); });
}

void checkInbounds(const ordered_json& config) {
  const auto inbounds = config.find("inbounds");
  // The list may be absent or empty, but a null in its place fails the next check.
  if (inbounds == config.end()) return;
  require(isListOfObjects(*inbounds), "Xray config \"inbounds\" must be a list of objects");
  for (const ordered_json& inbound : *inbounds) {
    require(hasNonEmptyText(inbound, "protocol"), "Every inbound needs a non-empty \"protocol\"");
    const auto port = inbound.find("port");
    // A port may be missing, and text such as "1080" passes as well as the number; tidying keeps
    // whichever form was used.
    require(port == inbound.end() || portValue(*port).has_value(),
            "Inbound \"port\" must be an integer from 1 to 65535");
  }
}

void checkOutbounds(const ordered_json& config) {
  const auto outbounds = config.find("outbounds");
  // The end test has to come first, because the other terms dereference the iterator.
  require(outbounds != config.end() && isListOfObjects(*outbounds) && !outbounds->empty(),
          "Xray config needs a non-empty \"outbounds\" list of objects");
  for (const ordered_json& outbound : *outbounds) {
    require(hasNonEmptyText(outbound, "protocol"), "Every outbound needs a non-empty \"protocol\"");
    const auto stream = outbound.find("streamSettings");
    if (stream == outbound.end()) continue;
    require(stream->is_object(), "Outbound \"streamSettings\" must be a JSON object");
    require(!stream->contains("network") || hasNonEmptyText(*stream, "network"),
            "Outbound \"streamSettings.network\" must be a non-empty string");
  }
}

void check(const ordered_json& config) {
  // This goes first so that the checks after it can look up members by name.
  require(config.is_object(), "Xray config must be a JSON object");
  require(!config.contains("log") || config.at("log").is_object(), "Xray config \"log\" must be a JSON object");
  require(!config.contains("routing") || config.at("routing").is_object(),
          "Xray config \"routing\" must be a JSON object");
  checkInbounds(config);
  checkOutbounds(config);
}

// Transport keys in the spelling the core reads.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kRenames{{
    {"xHTTPSettings", "xhttpSettings"},
    {"httpUpgradeSettings", "httpupgradeSettings"},
    {"splitHTTPSettings", "splithttpSettings"},
}};

bool isEmptyEntry(const ordered_json& value) {
  // Empty strings, 0 and false are real values and are kept.
  return value.is_null() || ((value.is_object() || value.is_array()) && value.empty());
}

std::string lowerCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

// Declared ahead because tidyObject and tidy call each other.
ordered_json tidy(const ordered_json& value);

ordered_json tidyObject(const ordered_json& object) {
  std::vector<std::pair<std::string, ordered_json>> entries;
  for (const auto& [key, child] : object.items()) {
    if (key == "allowInsecure") continue;
    // The child is tidied before it is tested, so emptiness spreads upwards: {"tlsSettings":
    // {"allowInsecure": true}} first becomes {"tlsSettings": {}}, and then "tlsSettings" is
    // dropped as well.
    ordered_json tidied = tidy(child);
    if (!isEmptyEntry(tidied)) entries.emplace_back(key, std::move(tidied));
  }
  // Looks only at entries that survived the first pass. An "xhttpSettings" of {} is already gone,
  // so an "xHTTPSettings" beside it still gets renamed. Collecting the entries first also makes
  // the outcome independent of which key comes first.
  const auto present = [&](std::string_view key) {
    return std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == key; });
  };
  ordered_json result = ordered_json::object();
  for (auto& [key, child] : entries) {
    const auto rename = std::find_if(kRenames.begin(), kRenames.end(), [&](const auto& r) { return r.first == key; });
    if (rename == kRenames.end()) {
      if (key == "network" && child.is_string()) child = lowerCased(child.get<std::string>());
      result[key] = std::move(child);
    } else if (!present(rename->second)) {
      result[std::string(rename->second)] = std::move(child);
    }
  }
  return result;
}

ordered_json tidy(const ordered_json& value) {
  if (value.is_object()) return tidyObject(value);
  if (!value.is_array()) return value;
  ordered_json result = ordered_json::array();
  // Elements are tidied but not removed, so positions in the list hold: [null, {"a": []}] becomes
  // [null, {}].
  for (const ordered_json& element : value) result.push_back(tidy(element));
  return result;
}

}  // namespace

std::string normalizeStartConfig(std::string_view text) {
  const ordered_json config = ordered_json::parse(text, nullptr, false);
  // Tested before check(), so that malformed text gets its own message and not the one about a
  // missing JSON object.
  require(!config.is_discarded(), "The provided string is not valid JSON");
  check(config);
  return tidy(config).dump();
}

}  // namespace orvantis::vpn
