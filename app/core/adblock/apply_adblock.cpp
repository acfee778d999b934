/*
 * Rewrites a core configuration so that names from the filter are routed to a blackhole outbound.
 * Earlier ad blocking entries are removed first, so applying it to its own output does not pile
 * them up. Service names, exceptions and server addresses are then taken out of the filter's
 * names, and the rest go into one routing rule. The long name list is spliced into the finished
 * text in place of a marker string instead of being built as JSON values.
 */
#include "app/core/adblock/apply_adblock.h"

#include <QUrl>

#include <algorithm>
#include <numeric>
#include <optional>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "app/core/adblock/adblock_errors.h"
#include "app/core/adblock/adblock_filter.h"
#include "app/core/adblock/adblock_host.h"
#include "app/core/build_settings/build_settings.h"

namespace orvantis::adblock {
namespace {

using nlohmann::ordered_json;

// Turns the normaliser's exception into an empty result, for callers that simply skip whatever is
// no host name, such as an IP address.
std::optional<std::string> hostName(std::string_view text) {
  try {
    return normalizeAdBlockHost(text);
  } catch (const AdBlockFormatError&) {
    return std::nullopt;
  }
}

// "host" or "host:port" of the build settings.
std::optional<std::string> authorityName(const QString& authority) {
  // Cuts at the first colon: "host.example:8443" gives "host.example". A bracketed IPv6 address
  // leaves only "[", which is no host name and is dropped.
  return hostName(authority.section(QLatin1Char(':'), 0, 0).toStdString());
}

// The view borrows the string inside entry, so entry must outlive it. A missing or non-string tag
// gives an empty view.
std::string_view tagOf(const ordered_json& entry) {
  const auto tag = entry.find("tag");
  return tag != entry.end() && tag->is_string() ? std::string_view(tag->get_ref<const std::string&>()) : "";
}

void addAddress(const ordered_json& holder, std::unordered_set<std::string>& allowed) {
  const auto address = holder.find("address");
  if (address == holder.end() || !address->is_string()) return;
  if (std::optional<std::string> name = hostName(address->get_ref<const std::string&>())) allowed.insert(*name);
}

// Where the traffic goes: settings.address, settings.vnext[].address, settings.servers[].address.
void addServerNames(const ordered_json& outbounds, std::unordered_set<std::string>& allowed) {
  for (const ordered_json& outbound : outbounds) {
    // find gives end() on a value that is not an object, so an odd entry in the array is passed
    // over rather than throwing.
    const auto settings = outbound.find("settings");
    if (settings == outbound.end() || !settings->is_object()) continue;
    addAddress(*settings, allowed);
    for (const char* list : {"vnext", "servers"}) {
      const auto servers = settings->find(list);
      if (servers == settings->end() || !servers->is_array()) continue;
      for (const ordered_json& server : *servers) {
        if (server.is_object()) addAddress(server, allowed);
      }
    }
  }
}

// Tries the name, then each parent by dropping the first label: "a.cdn.example.com",
// "cdn.example.com", "example.com", "com". Whole labels are compared, so allowing "example.com"
// does not allow "myexample.com".
bool isAllowed(std::string_view name, const std::unordered_set<std::string_view>& allowed) {
  while (true) {
    if (allowed.contains(name)) return true;
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    name.remove_prefix(dot + 1);
  }
}

// Accepts 53 as a number or as the string "53". A list or range such as "53,443" does not match.
bool isPortFiftyThree(const ordered_json& rule) {
  const auto port = rule.find("port");
  if (port == rule.end()) return false;
  return (port->is_number_integer() && port->get<int>() == 53) ||
         (port->is_string() && port->get<std::string>() == "53");
}

// Rules that stay ahead of blocking: programs sent past the tunnel, DNS to the
// core's resolver, and destinations sent direct (the server itself).
bool keepsPriority(const ordered_json& rule) {
  if (!rule.is_object()) return false;
  if (rule.contains("process")) return true;
  // The null default keeps value() from throwing on a missing key, and null equals neither tag
  // below.
  const ordered_json outbound = rule.value("outboundTag", ordered_json());
  if (outbound == "dns-out" && isPortFiftyThree(rule)) return true;
  // A direct rule counts only when it names an ip or a domain. One that sends, say, a whole
  // network type direct does not stay ahead of blocking.
  return outbound == "direct" && (rule.contains("ip") || rule.contains("domain"));
}

bool isInlet(const ordered_json& inbound) {
  const ordered_json protocol = inbound.value("protocol", ordered_json());
  return protocol == "socks" || protocol == "http" || protocol == "tun";
}

// The blocking rule matches on domains, so a connection that arrives with only an IP address needs
// its name read from the traffic. Without a single socks, http or tun inbound there is nowhere to
// do that, and this throws.
void sniffNames(ordered_json& inbounds) {
  bool found = false;
  for (ordered_json& inbound : inbounds) {
    if (!inbound.is_object() || !isInlet(inbound)) continue;
    found = true;
    // operator[] adds a null when the key is missing; the null is then replaced by an object.
    ordered_json& sniffing = inbound["sniffing"];
    // Sniffing that is already on keeps its own settings. When it is off, the four keys are
    // overwritten and other keys in the object stay.
    if (sniffing.is_object() && sniffing.value("enabled", ordered_json()) == true) continue;
    if (!sniffing.is_object()) sniffing = ordered_json::object();
    sniffing["enabled"] = true;
    sniffing["metadataOnly"] = false;
    sniffing["destOverride"] = ordered_json::array({"http", "tls", "quic"});
    sniffing["routeOnly"] = true;
  }
  if (!found) throw AdBlockFormatError("No AdBlock traffic inlet");
}

// A text that no string of the configuration holds.
std::string markAbsentFrom(const std::string& text) {
  // Each pass makes the mark longer, so the loop ends at the latest when the mark outgrows the
  // text. If the text holds the plain mark but not the mark with one hyphen added, one pass is
  // enough.
  std::string mark = "orvantis-adblock-names";
  while (text.find(mark) != std::string::npos) mark += '-';
  return mark;
}

// Serialising one JSON string per name took twice a connect's budget; the
// names are host names, which need no escaping, so they are written in place
// of the mark, indented as the configuration's other arrays.
std::string withNames(const std::string& text, const std::string& mark, const std::vector<std::string_view>& names) {
  const std::string quoted = '"' + mark + '"';
  // The quotes are part of the search, so the whole JSON string is replaced. The text must contain
  // it, as it does once applyAdBlock has inserted its rule.
  const std::size_t at = text.find(quoted);
  const std::size_t lineStart = text.rfind('\n', at) + 1;
  // Measures the leading blanks of the marker's line. In a rule under routing.rules, "domain" sits
  // 8 deep, so names are written at 10 and the closing bracket at 8.
  const std::size_t indent = text.find_first_not_of(' ', lineStart) - lineStart;
  const std::string inner(indent + 2, ' ');
  std::string result;
  // Each name costs its indent, its length and at most 9 more characters for the prefix, quotes,
  // comma and newline. Allowing 12 lets the text grow without a second allocation.
  result.reserve(text.size() + names.size() * (inner.size() + 12) +
                 std::accumulate(names.begin(), names.end(), std::size_t{0},
                                 [](std::size_t sum, std::string_view name) { return sum + name.size(); }));
  result.append(text, 0, at);
  result += "[\n";
  for (std::size_t i = 0; i < names.size(); ++i) {
    result += inner;
    result += "\"full:";
    result += names[i];
    // JSON permits no comma after the last element.
    result += i + 1 < names.size() ? "\",\n" : "\"\n";
  }
  result.append(indent, ' ');
  result += ']';
  result.append(text, at + quoted.size());
  return result;
}

// Returns a copy, so the caller can change it while the configuration stays intact. A missing key
// means an empty list, but a present value of another type, null included, throws.
ordered_json arrayAt(const ordered_json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return ordered_json::array();
  if (!found->is_array()) throw AdBlockFormatError(std::string("AdBlock configuration has no ") + key + " list");
  return *found;
}

}  // namespace

std::vector<std::string> adBlockServiceNames(const ServiceHosts& hosts, std::string_view connectivityCheckUrl) {
  std::vector<std::string> names;
  for (const QString& authority : {hosts.primary, hosts.siteDomain, hosts.cdn, hosts.subscription}) {
    if (std::optional<std::string> name = authorityName(authority)) names.push_back(*name);
  }
  // An address without a usable host gives an empty string, which hostName refuses, so nothing is
  // added.
  const QUrl check(QString::fromUtf8(connectivityCheckUrl.data(), static_cast<qsizetype>(connectivityCheckUrl.size())));
  if (std::optional<std::string> name = hostName(check.host().toStdString())) names.push_back(*name);
  return names;
}

std::vector<std::string> builtInAdBlockServiceNames() {
  return adBlockServiceNames(builtInServiceHosts(), build_settings::kConnectivityCheckUrl);
}

std::string applyAdBlock(std::string_view configText, const AdBlockFilter& filter,
                         const std::set<std::string>& exceptions, const std::vector<std::string>& serviceNames) {
  // With exceptions turned off, malformed text parses to a discarded value, which is not an object
  // and ends in the same error as any other non-object.
  ordered_json config = ordered_json::parse(configText, nullptr, false);
  if (!config.is_object()) throw AdBlockFormatError("AdBlock configuration is not a JSON object");

  ordered_json outbounds = ordered_json::array();
  for (const ordered_json& outbound : arrayAt(config, "outbounds")) {
    if (outbound.is_object() && tagOf(outbound) == kAdBlockOutboundTag) {
      // Our tag on a blackhole is left from an earlier run and is dropped. On any other protocol
      // the outbound belongs to something else, and removing it would break the rules that point
      // to it.
      if (outbound.value("protocol", ordered_json()) != "blackhole") {
        throw AdBlockFormatError("AdBlock outbound tag collision");
      }
      continue;
    }
    outbounds.push_back(outbound);
  }

  std::unordered_set<std::string> allowedNames(serviceNames.begin(), serviceNames.end());
  allowedNames.insert(exceptions.begin(), exceptions.end());
  // Must come before the set of views is built below, or the server addresses would be missing
  // from it and could be blocked.
  addServerNames(outbounds, allowedNames);
  // Views let isAllowed look up each parent name without creating a string. They point into
  // allowedNames, as blocked points into the filter, so both must live until the text is written.
  const std::unordered_set<std::string_view> allowed(allowedNames.begin(), allowedNames.end());
  std::vector<std::string_view> blocked;
  for (const std::string& name : filter.names()) {
    if (!isAllowed(name, allowed)) blocked.push_back(name);
  }

  const auto existingRouting = config.find("routing");
  ordered_json routing = existingRouting == config.end() ? ordered_json::object() : *existingRouting;
  if (!routing.is_object()) throw AdBlockFormatError("AdBlock configuration has no routing object");
  ordered_json rules = ordered_json::array();
  for (const ordered_json& rule : arrayAt(routing, "rules")) {
    // is_object is asked first because value() throws on other types. Such odd rules are kept as
    // they are.
    if (!rule.is_object() || rule.value("outboundTag", ordered_json()) != kAdBlockOutboundTag) rules.push_back(rule);
  }
  // Counts only the unbroken run of priority rules at the start. For process, dns-out on port 53,
  // proxy, direct by ip, the position is 2. It is kept as an index because rules is moved away
  // before it is used.
  const auto position = std::find_if_not(rules.begin(), rules.end(), keepsPriority) - rules.begin();
  // With nothing to block, the inbounds stay untouched and no outbound is added; the result is the
  // configuration without any earlier ad blocking.
  if (!blocked.empty()) {
    ordered_json inbounds = arrayAt(config, "inbounds");
    sniffNames(inbounds);
    config["inbounds"] = std::move(inbounds);
    outbounds.push_back({{"tag", kAdBlockOutboundTag}, {"protocol", "blackhole"}});
  }
  routing["rules"] = std::move(rules);
  config["outbounds"] = std::move(outbounds);
  config["routing"] = std::move(routing);
  if (blocked.empty()) return config.dump(2);

  // Chosen from the full text before the rule goes in, so the only place that later holds the mark
  // is the rule itself.
  const std::string mark = markAbsentFrom(config.dump(2));
  ordered_json& placed = config["routing"]["rules"];
  // The domain is a plain string for now; withNames replaces it with the array.
  placed.insert(placed.begin() + position,
                ordered_json{{"type", "field"}, {"domain", mark}, {"outboundTag", kAdBlockOutboundTag}});
  return withNames(config.dump(2), mark, blocked);
}

}  // namespace orvantis::adblock
