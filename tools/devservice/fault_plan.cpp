/*
 * Turns a JSON list of faults into checked rules, picks the one that applies to a request and
 * writes rules back as JSON. parseFaultRules() hands each entry to parseRule(), which refuses
 * unknown members, reads the known ones with their types checked and then tests the combinations.
 * A bad entry throws std::invalid_argument, so no partial list comes back. FaultPlan keeps its
 * rules in order: take() gives the first match and uses up its count, while refuses() answers for
 * a whole host.
 */
#include "tools/devservice/fault_plan.h"

#include <algorithm>
#include <stdexcept>

namespace orvantis::devservice {
namespace {

using Json = nlohmann::json;

// Absent and null both give nullopt, which leaves the default to the caller. isType points to one
// of Json's own type tests, so one template serves strings, booleans and integers.
template <typename T>
std::optional<T> member(const Json& object, const char* key, bool (Json::*isType)() const noexcept) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  if (!((*found).*isType)()) throw std::invalid_argument(std::string("fault member has the wrong type: ") + key);
  return found->get<T>();
}

// The bound applies to a count that is present: extra_bytes may be 0, but bytes_per_second starts
// at 1, since at 0 BodyWriter would never be allowed a byte.
std::optional<std::int64_t> byteCount(const Json& object, const char* key, std::int64_t least) {
  const auto count = member<std::int64_t>(object, key, &Json::is_number_integer);
  if (count && *count < least) throw std::invalid_argument(std::string(key) + " below " + std::to_string(least));
  return count;
}

BodyShape parseShape(const Json& object) {
  BodyShape shape;
  // Read by hand because member() checks for a single type, and length may be a string or a
  // number.
  if (const auto length = object.find("length"); length != object.end() && !length->is_null()) {
    if (*length == "none") {
      shape.omitLength = true;
    } else if (length->is_number_integer() && length->get<std::int64_t>() >= 0) {
      shape.announcedLength = length->get<std::int64_t>();
    } else {
      throw std::invalid_argument("length must be \"none\" or a byte count");
    }
  }
  shape.extraBytes = byteCount(object, "extra_bytes", 0).value_or(0);
  shape.endless = member<bool>(object, "endless", &Json::is_boolean).value_or(false);
  shape.stallAfterBytes = byteCount(object, "stall_after_bytes", 0);
  shape.bytesPerSecond = byteCount(object, "bytes_per_second", 1);
  // A rate is still allowed with endless, as it changes the pace and not the length or the
  // stopping point.
  if (shape.endless && (shape.omitLength || shape.announcedLength || shape.extraBytes > 0 || shape.stallAfterBytes)) {
    throw std::invalid_argument("endless takes no length, extra_bytes or stall_after_bytes");
  }
  return shape;
}

FaultRule parseRule(const Json& object) {
  if (!object.is_object()) throw std::invalid_argument("a fault must be an object");
  static const char* const known[] = {
      "host",     "method", "route", "status", "body", "content_type", "location", "session_cookies_for",
      "delay_ms", "stall",  "reset", "refuse", "times"};
  static const char* const shaping[] = {"length", "extra_bytes", "endless", "stall_after_bytes", "bytes_per_second"};
  // A misspelt member fails here: "delay" in place of "delay_ms" would otherwise give a rule that
  // silently delays nothing.
  for (const auto& [key, value] : object.items()) {
    if (std::find(std::begin(known), std::end(known), key) == std::end(known) &&
        std::find(std::begin(shaping), std::end(shaping), key) == std::end(shaping)) {
      throw std::invalid_argument("unknown fault member: " + key);
    }
  }
  FaultRule rule;
  if (auto host = member<std::string>(object, "host", &Json::is_string)) {
    rule.host = parseHostRole(*host);
    // The control host can't be named, as the routes that replace or clear the plan are served
    // there.
    if (!rule.host || *rule.host == HostRole::control) throw std::invalid_argument("unknown fault host: " + *host);
  }
  rule.method = member<std::string>(object, "method", &Json::is_string);
  rule.route = member<std::string>(object, "route", &Json::is_string).value_or("*");
  rule.status = member<int>(object, "status", &Json::is_number_integer);
  rule.body = member<std::string>(object, "body", &Json::is_string);
  rule.contentType = member<std::string>(object, "content_type", &Json::is_string).value_or(rule.contentType);
  rule.location = member<std::string>(object, "location", &Json::is_string);
  rule.sessionCookiesFor = member<std::string>(object, "session_cookies_for", &Json::is_string);
  rule.delayMs = member<int>(object, "delay_ms", &Json::is_number_integer).value_or(0);
  rule.stall = member<bool>(object, "stall", &Json::is_boolean).value_or(false);
  rule.reset = member<bool>(object, "reset", &Json::is_boolean).value_or(false);
  rule.refuse = member<bool>(object, "refuse", &Json::is_boolean).value_or(false);
  rule.times = member<int>(object, "times", &Json::is_number_integer);
  rule.shape = parseShape(object);

  if (rule.status && (*rule.status < 100 || *rule.status > 599)) throw std::invalid_argument("status out of range");
  if (rule.delayMs < 0) throw std::invalid_argument("delay_ms below 0");
  if (rule.times && *rule.times < 1) throw std::invalid_argument("times below 1");
  // A location without any status is refused too, not given a default redirect status.
  if (rule.location && !(rule.status && *rule.status >= 300 && *rule.status <= 399)) {
    throw std::invalid_argument("location needs a 3xx status");
  }
  // refuses() sees just the host and counts nothing down, so it could not honour a route or a
  // times limit.
  if (rule.refuse && (!rule.host || rule.route != "*" || rule.times)) {
    throw std::invalid_argument("refuse applies to a whole host, for as long as the plan holds");
  }
  if (rule.shape.shapes() && (rule.stall || rule.reset || rule.refuse)) {
    throw std::invalid_argument(
        "length, extra_bytes, endless, stall_after_bytes and bytes_per_second shape an answer: "
        "not with stall, reset or refuse");
  }
  return rule;
}

// The comparison is exact, with no prefix match: "/sub/{code}" covers every path under that
// pattern, "/sub/abc" that one path.
bool routeMatches(const std::string& wanted, const std::string& pattern, const std::string& path) {
  return wanted == "*" || wanted == pattern || wanted == path;
}

}  // namespace

nlohmann::ordered_json FaultRule::describe() const {
  nlohmann::ordered_json out = {{"host", host ? std::string(hostRoleName(*host)) : "*"}, {"route", route}};
  if (method) out["method"] = *method;
  if (status) out["status"] = *status;
  if (body) out["body"] = *body;
  if (location) out["location"] = *location;
  if (sessionCookiesFor) out["session_cookies_for"] = *sessionCookiesFor;
  if (delayMs > 0) out["delay_ms"] = delayMs;
  if (stall) out["stall"] = true;
  if (reset) out["reset"] = true;
  if (refuse) out["refuse"] = true;
  // Both forms share the key "length"; parseShape() sets at most one of them, so neither
  // overwrites the other.
  if (shape.omitLength) out["length"] = "none";
  // Tests for presence, not value, so an announced length of 0 is still written.
  if (shape.announcedLength) out["length"] = *shape.announcedLength;
  if (shape.extraBytes > 0) out["extra_bytes"] = shape.extraBytes;
  if (shape.endless) out["endless"] = true;
  if (shape.stallAfterBytes) out["stall_after_bytes"] = *shape.stallAfterBytes;
  if (shape.bytesPerSecond) out["bytes_per_second"] = *shape.bytesPerSecond;
  if (times) out["times"] = *times;
  return out;
}

std::vector<FaultRule> parseFaultRules(const nlohmann::json& document) {
  const Json* list = &document;
  // Accepts a bare list or the object form that FaultPlan::describe() writes. An object without
  // "faults" then fails the array check.
  if (document.is_object() && document.contains("faults")) list = &document.at("faults");
  if (!list->is_array()) throw std::invalid_argument("faults must be a list");
  std::vector<FaultRule> rules;
  for (const Json& entry : *list) rules.push_back(parseRule(entry));
  return rules;
}

std::optional<FaultRule> FaultPlan::take(HostRole host, const std::string& method, const std::string& pattern,
                                         const std::string& path) {
  for (auto it = rules_.begin(); it != rules_.end(); ++it) {
    // An unset host or method matches any. The first match wins, so a narrow rule must stand
    // before a wildcard one to have effect.
    if (it->refuse || (it->host && *it->host != host) || (it->method && *it->method != method) ||
        !routeMatches(it->route, pattern, path)) {
      continue;
    }
    // Copied first, because erase() destroys the rule. With times 2, the first call leaves 1 and
    // the second removes the rule, yet both return it.
    FaultRule chosen = *it;
    if (it->times && --*it->times == 0) rules_.erase(it);
    return chosen;
  }
  return std::nullopt;
}

bool FaultPlan::refuses(HostRole host) const {
  for (const FaultRule& rule : rules_) {
    // An unset host never equals a role, so such a rule refuses nothing; parseRule() demands a
    // host with refuse.
    if (rule.refuse && rule.host == host) return true;
  }
  return false;
}

nlohmann::ordered_json FaultPlan::describe() const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const FaultRule& rule : rules_) list.push_back(rule.describe());
  return {{"faults", list}};
}

}  // namespace orvantis::devservice
