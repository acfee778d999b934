/*
 * Converts per-path counts of sessions, stalls and drops between JSON and maps, and chooses which
 * of two maps answers for a path. Both readers parse without exceptions, send each entry through
 * the same count check and key the result by path. They treat damage differently: one bad entry
 * empties the whole local map, while the remote list keeps what came before it.
 */
#include "app/core/probes/stability.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace orvantis::probes {
namespace {

using nlohmann::json;

// A count: absent is 0; anything but a non-negative integer is malformed.
std::optional<int> countIn(const json& object, const char* name) {
  const auto value = object.find(name);
  if (value == object.end()) return 0;
  // A number written as 3.0 is held as a float, so it is malformed here even though its value is
  // whole.
  if (!value->is_number_integer()) return std::nullopt;
  const auto number = value->get<long long>();
  // Compared while still a long long, so 2147483648 is refused instead of turning negative in the
  // cast below.
  if (number < 0 || number > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(number);
}

std::optional<PathStability> countsIn(const json& object, const char* sessions, const char* stalls,
                                      const char* drops) {
  const auto s = countIn(object, sessions);
  const auto t = countIn(object, stalls);
  const auto d = countIn(object, drops);
  if (!s || !t || !d) return std::nullopt;
  return PathStability{*s, *t, *d};
}

// The explicit length carries the U+0000 inside a path key through; reading up to a terminator
// would cut the key after the node name.
QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// The separator keeps pairs apart that would otherwise join alike, such as "a" with "bc" and "ab"
// with "c".
QString pathKey(const QString& node, const QString& protocol) { return node + QChar(u'\0') + protocol; }

StabilityMap decodeLocal(std::string_view text) {
  // With exceptions off, a syntax error gives a discarded value, which the object test below turns
  // into an empty map.
  const json parsed = json::parse(text, nullptr, false);
  if (!parsed.is_object()) return {};
  StabilityMap map;
  for (const auto& [key, value] : parsed.items()) {
    if (!value.is_object()) return {};
    const auto counts = countsIn(value, "s", "t", "d");
    if (!counts) return {};
    map[fromUtf8(key)] = *counts;
  }
  return map;
}

std::string encodeLocal(const StabilityMap& map) {
  json object = json::object();
  for (const auto& [key, counts] : map) {
    object[key.toStdString()] = {{"s", counts.sessions}, {"t", counts.stalls}, {"d", counts.drops}};
  }
  return object.dump();
}

StabilityMap parseRemoteStability(std::string_view text) {
  const json parsed = json::parse(text, nullptr, false);
  const json* list = &parsed;
  if (parsed.is_object()) {
    const auto paths = parsed.find("paths");
    if (paths == parsed.end()) return {};
    list = &*paths;
  }
  if (!list->is_array()) return {};
  StabilityMap map;
  for (const json& element : *list) {
    if (!element.is_object()) break;
    const auto node = element.find("node");
    const auto protocol = element.find("protocol");
    if (node == element.end() || !node->is_string() || protocol == element.end() || !protocol->is_string()) break;
    const auto counts = countsIn(element, "sessions", "stalls", "drops");
    if (!counts) break;
    // A path listed twice keeps the counts of its later element; they are not added up.
    map[pathKey(fromUtf8(node->get<std::string>()), fromUtf8(protocol->get<std::string>()))] = *counts;
  }
  return map;
}

std::optional<PathStability> StabilityView::forPath(const QString& key) const {
  const auto local = local_.find(key);
  const auto remote = remote_.find(key);
  // With 3 local sessions the local counts win whatever the service says. With 2, the service's
  // non-empty counts win, and the local ones serve only when it has none.
  if (local != local_.end() && local->second.sessions > 2) return local->second;
  if (remote != remote_.end() && !remote->second.empty()) return remote->second;
  if (local != local_.end() && !local->second.empty()) return local->second;
  return std::nullopt;
}

}  // namespace orvantis::probes
