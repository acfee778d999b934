// The filter put into core configurations: which names are blocked, where
// the blocking rule sits among the rules that keep priority, and what a
// configuration must have for it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/adblock/adblock_errors.h"
#include "app/core/adblock/adblock_filter.h"
#include "app/core/adblock/apply_adblock.h"
#include "app/core/vpn_config/prepare_config.h"

namespace orvantis::adblock {
namespace {

using nlohmann::ordered_json;
using Names = std::vector<std::string>;

// Puts small filters into core configurations with applyAdBlock and reads the resulting JSON back.
// Apply builds the filter and makes the call, and BlockingOf finds the one rule that leads to the
// blackhole, with its position and names. The tests cover which names are left out, where the rule
// goes, what happens to inlets and outbounds, repeated use, and configurations that are refused.
// Tunnel configurations are first made by prepareCoreConfig from the server fixture read here.
std::string ServerFixture() {
  std::ifstream in(std::string(ORVANTIS_VPN_CONFIG_FIXTURES_DIR) + "/server-name.json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The rule sending traffic to our blackhole, and its position.
struct Blocking {
  // Stays -1 when no blocking rule is found, which is how a cleared configuration is recognized.
  int at = -1;
  Names names;
};

// Walks all the rules without stopping at the first match, so that a second blocking rule is
// reported.
Blocking BlockingOf(const ordered_json& config) {
  Blocking found;
  // Reading a missing key of a const JSON object is undefined, so config must have routing.rules,
  // even if the array is empty.
  const ordered_json& rules = config["routing"]["rules"];
  for (std::size_t i = 0; i < rules.size(); ++i) {
    // A rule without an outbound tag reads as "" and is passed over instead of throwing.
    if (rules[i].value("outboundTag", "") != kAdBlockOutboundTag) continue;
    EXPECT_EQ(found.at, -1) << "a second blocking rule";
    found.at = static_cast<int>(i);
    for (const auto& name : rules[i]["domain"]) found.names.push_back(name.get<std::string>());
  }
  return found;
}

// The filter is taken by value because its names are moved into the AdBlockFilter; callers can
// reuse their own list for the next row.
std::string Apply(const std::string& config, Names filter, const std::set<std::string>& exceptions = {},
                  const Names& service = {}) {
  return applyAdBlock(config, AdBlockFilter::ofNames(std::move(filter)), exceptions, service);
}

// Has no routing section, so applying a filter must create one. Its server is given by name, which
// puts vpn.example.net among the names that may not be blocked.
const char kProxyConfig[] = R"({
  "inbounds": [{"tag": "socks-in", "protocol": "socks", "port": 10807}],
  "outbounds": [{"tag": "proxy", "protocol": "vless",
                 "settings": {"vnext": [{"address": "vpn.example.net", "port": 443}]}}]
})";

TEST(ApplyAdBlock, BlocksTheFilterLessWhatIsAllowedWithItsSubdomains) {
  // "badads.example" ends in the letters of "ads.example" but is not below it, so it tells a
  // comparison by labels from one by plain suffix. The list is not sorted, while the expected
  // names are.
  const Names filter = {"ads.example",     "cdn.ads.example",    "badads.example",      "tracker.example",
                        "vpn.example.net", "eu.vpn.example.net", "api.service.example", "status.service.example",
                        "check.example",   "other.example"};
  const struct {
    const char* what;
    std::set<std::string> exceptions;
    Names service;
    // Each name has the prefix "full:", which matches that name alone. That is why allowing
    // cdn.ads.example can leave ads.example blocked, and why allowing a parent must also take out
    // its listed subdomains.
    Names blocked;
  } rows[] = {
      {"the server's own name and its subdomains never",
       {},
       {},
       {"full:ads.example", "full:api.service.example", "full:badads.example", "full:cdn.ads.example",
        "full:check.example", "full:other.example", "full:status.service.example", "full:tracker.example"}},
      {"an exception lets its subdomains through, not a look-alike suffix",
       {"ads.example"},
       {},
       {"full:api.service.example", "full:badads.example", "full:check.example", "full:other.example",
        "full:status.service.example", "full:tracker.example"}},
      {"an exception of a subdomain leaves its parent blocked",
       {"cdn.ads.example"},
       {},
       {"full:ads.example", "full:api.service.example", "full:badads.example", "full:check.example",
        "full:other.example", "full:status.service.example", "full:tracker.example"}},
      {"the service's names and the check's host never",
       {},
       {"service.example", "check.example"},
       {"full:ads.example", "full:badads.example", "full:cdn.ads.example", "full:other.example",
        "full:tracker.example"}},
  };
  for (const auto& row : rows) {
    const ordered_json result = ordered_json::parse(Apply(kProxyConfig, filter, row.exceptions, row.service));
    // Both the names and their order are compared.
    EXPECT_EQ(BlockingOf(result).names, row.blocked) << row.what;
  }
}

TEST(ApplyAdBlock, AllowsEveryOutboundsServerAddressThatIsAName) {
  // Server addresses stand in three places: directly in settings, under vnext and under servers.
  // "Redirect.Example." must be normalized before it can match the filter, and the number 5 and
  // the IP address are passed over without an error.
  const char config[] = R"({
    "inbounds": [{"protocol": "http"}],
    "outbounds": [
      {"tag": "a", "protocol": "freedom", "settings": {"address": "Redirect.Example."}},
      {"tag": "b", "protocol": "vmess", "settings": {"vnext": [{"address": "vnext.example"}, {"address": 5}]}},
      {"tag": "c", "protocol": "trojan", "settings": {"servers": [{"address": "servers.example"}]}},
      {"tag": "d", "protocol": "socks", "settings": {"servers": [{"address": "203.0.113.9"}]}}]})";
  const ordered_json result = ordered_json::parse(
      Apply(config, {"redirect.example", "vnext.example", "servers.example", "x.servers.example", "kept.example"}));
  // "x.servers.example" goes as well, being below an allowed server name; only the name with no
  // tie to a server is left.
  EXPECT_EQ(BlockingOf(result).names, Names{"full:kept.example"});
}

TEST(ApplyAdBlock, AddsTheBlackholeAndMakesEveryInletSniffNames) {
  // The inlets differ in their starting point: sniffing switched off, already on, absent, and a
  // protocol that is not treated as an inlet.
  const char config[] = R"({
    "inbounds": [
      {"tag": "s", "protocol": "socks", "sniffing": {"enabled": false, "destOverride": ["http"], "extra": 1}},
      {"tag": "h", "protocol": "http", "sniffing": {"enabled": true, "destOverride": ["tls"]}},
      {"tag": "t", "protocol": "tun"},
      {"tag": "api", "protocol": "dokodemo-door"}],
    "outbounds": [{"tag": "proxy", "protocol": "vless"}]})";
  // ordered_json compares objects member by member in order, so the checks below also fix the
  // order of the keys.
  const ordered_json result = ordered_json::parse(Apply(config, {"ads.example"}));
  // What was there keeps its place; the rest is appended.
  EXPECT_EQ(result["inbounds"][0]["sniffing"], ordered_json::parse(R"({"enabled": true,
      "destOverride": ["http", "tls", "quic"], "extra": 1, "metadataOnly": false, "routeOnly": true})"));
  // The full set of members given to an inlet that had no sniffing section.
  const ordered_json sniffing = {
      {"enabled", true}, {"metadataOnly", false}, {"destOverride", {"http", "tls", "quic"}}, {"routeOnly", true}};
  // Sniffing that is already on is left alone: "tls" stays the only override and no members are
  // added.
  EXPECT_EQ(result["inbounds"][1]["sniffing"], ordered_json::parse(R"({"enabled": true, "destOverride": ["tls"]})"));
  EXPECT_EQ(result["inbounds"][2]["sniffing"], sniffing);
  // The dokodemo-door inbound must not gain a sniffing section, although the others here have one.
  EXPECT_FALSE(result["inbounds"][3].contains("sniffing"));
  // The blackhole is appended, so the proxy keeps its place as the first outbound.
  EXPECT_EQ(result["outbounds"].back(), ordered_json::parse(R"({"tag": "orvantis-adblock", "protocol": "blackhole"})"));
  EXPECT_EQ(
      result["routing"]["rules"][0],
      ordered_json::parse(R"({"type": "field", "domain": ["full:ads.example"], "outboundTag": "orvantis-adblock"})"));
}

TEST(ApplyAdBlock, PlacesTheRuleAfterTheRulesThatKeepPriority) {
  const struct {
    const char* what;
    const char* rules;
    // The expected index, equal to the number of leading rules that keep priority. In the third
    // row the DNS rule, the two direct rules and the program rule come first, so the blocking rule
    // lands at 4, just before the proxy rule.
    int at;
  } rows[] = {
      {"no rules", "[]", 0},
      {"before a rule to the proxy", R"([{"network": "tcp,udp", "outboundTag": "proxy"}])", 0},
      {"after DNS, direct by ip and by domain, and programs",
       R"([{"inboundTag": ["t"], "port": 53, "outboundTag": "dns-out"},
           {"ip": ["203.0.113.1"], "outboundTag": "direct"},
           {"domain": ["full:vpn.example.net"], "outboundTag": "direct"},
           {"process": ["a.exe"], "outboundTag": "direct-apps"},
           {"network": "tcp,udp", "outboundTag": "proxy"}])",
       4},
      {"a DNS rule on port \"53\" keeps priority too",
       R"([{"port": "53", "outboundTag": "dns-out"}, {"outboundTag": "proxy"}])", 1},
      {"at the end when every rule keeps priority", R"([{"port": 53, "outboundTag": "dns-out"}])", 1},
      {"dns-out on another port does not", R"([{"port": 5353, "outboundTag": "dns-out"}])", 0},
      {"direct by network alone does not", R"([{"network": "udp", "outboundTag": "direct"}])", 0},
      {"only the leading ones count",
       R"([{"outboundTag": "proxy", "port": 80}, {"ip": ["203.0.113.1"], "outboundTag": "direct"}])", 0},
  };
  for (const auto& row : rows) {
    ordered_json config = ordered_json::parse(kProxyConfig);
    // domainStrategy is set beside the rules to show that the rest of the routing section
    // survives.
    config["routing"] = {{"domainStrategy", "AsIs"}, {"rules", ordered_json::parse(row.rules)}};
    const ordered_json result = ordered_json::parse(Apply(config.dump(), {"ads.example"}));
    EXPECT_EQ(BlockingOf(result).at, row.at) << row.what;
    // Exactly one rule more: none of the existing ones may be dropped or replaced.
    EXPECT_EQ(result["routing"]["rules"].size(), config["routing"]["rules"].size() + 1) << row.what;
    EXPECT_EQ(result["routing"]["domainStrategy"], "AsIs") << row.what;
  }
}

TEST(ApplyAdBlock, InTunnelModeBlocksAfterDnsAndTheServersDirectRuleBeforeTheRestGoesToTheProxy) {
  vpn::NativeTunOptions adapter;
  adapter.enabled = true;
  // One program is enough to bring in the "orvantis-direct-apps" rule that the first row expects;
  // the second row passes no adapter and has no such rule.
  adapter.directApps = {"C:/Apps/Chat.exe"};
  const std::string server = ServerFixture();
  const struct {
    const char* what;
    std::string config;
    Names before;  // the outbounds of the rules ahead of ours
  } rows[] = {
      {"the built-in adapter",
       vpn::prepareCoreConfig(server, 0, true, adapter),
       {"dns-out", "direct", "orvantis-direct-apps"}},
      {"the tun2socks fallback", vpn::prepareCoreConfig(server, 0, true), {"dns-out", "direct"}},
  };
  for (const auto& row : rows) {
    // The filter also names vpn.example.net, which must be gone from the rule at the end.
    const ordered_json result = ordered_json::parse(Apply(row.config, {"ads.example", "vpn.example.net"}));
    const ordered_json& rules = result["routing"]["rules"];
    const Blocking blocking = BlockingOf(result);
    // Stops the test on a mismatch, because the lines below index the rules by this position and
    // reading past the end of the array is undefined.
    ASSERT_EQ(blocking.at, static_cast<int>(row.before.size())) << row.what;
    for (std::size_t i = 0; i < row.before.size(); ++i) EXPECT_EQ(rules[i]["outboundTag"], row.before[i]) << row.what;
    // The blocking rule has to come before this one, or the proxy rule would take the traffic
    // first.
    EXPECT_EQ(rules[blocking.at + 1]["outboundTag"], "proxy") << row.what;
    EXPECT_EQ(blocking.names, Names{"full:ads.example"}) << row.what;
  }
}

TEST(ApplyAdBlock, ReplacesItsOwnPartsAndRemovesThemWhenNothingIsLeftToBlock) {
  // The result is used as input twice more: once with the same filter and once with every name
  // allowed.
  const std::string once = Apply(kProxyConfig, {"ads.example", "more.example"});
  EXPECT_EQ(once, ordered_json::parse(once).dump(2)) << "JSON indented by two spaces";
  const std::string twice = Apply(once, {"ads.example", "more.example"});
  // Equal text means that the second run replaced the rule and the blackhole and added no copies.
  EXPECT_EQ(twice, once);
  // Both filter names are exceptions here, so nothing is left to block.
  const ordered_json cleared =
      ordered_json::parse(Apply(once, {"ads.example", "more.example"}, {"ads.example", "more.example"}));
  EXPECT_EQ(BlockingOf(cleared).at, -1);
  // Only the proxy is left; the blackhole goes together with its rule.
  EXPECT_EQ(cleared["outbounds"].size(), 1u);
  // The rules array stays, empty, and is not removed along with its last rule.
  EXPECT_EQ(cleared["routing"]["rules"], ordered_json::array());
}

TEST(ApplyAdBlock, AConfigurationsOwnTextsStayAsTheyWere) {
  ordered_json config = ordered_json::parse(kProxyConfig);
  // Texts that resemble the blocking tag, one of them with quotes, and one with a tab and a letter
  // outside ASCII. They belong to the configuration and must come through unchanged.
  config["remarks"] = {"orvantis-adblock-names", "\"orvantis-adblock-names-\"", "tab\tand \u00e9"};
  const std::string result = Apply(config.dump(), {"ads.example"});
  const ordered_json parsed = ordered_json::parse(result);
  // Parsing the result and writing it again gives the same text, so the names are laid out just as
  // the JSON library would do it.
  EXPECT_EQ(result, parsed.dump(2));
  EXPECT_EQ(parsed["remarks"], config["remarks"]);
  EXPECT_EQ(BlockingOf(parsed).names, Names{"full:ads.example"});
}

TEST(ApplyAdBlock, RefusesConfigurationsItCannotBlockIn) {
  // Each row breaks one requirement. An outbound with our tag is taken as our own only if it is a
  // blackhole, as when a filter is applied twice; with another protocol it is refused and not
  // overwritten.
  const struct {
    const char* what;
    std::string config;
    const char* error;
  } rows[] = {
      {"an outbound of our tag that is not a blackhole",
       R"({"inbounds": [{"protocol": "socks"}], "outbounds": [{"tag": "orvantis-adblock", "protocol": "freedom"}]})",
       "AdBlock outbound tag collision"},
      {"no inlet to sniff", R"({"inbounds": [{"protocol": "dokodemo-door"}], "outbounds": []})",
       "No AdBlock traffic inlet"},
      {"no inbounds at all", R"({"outbounds": []})", "No AdBlock traffic inlet"},
      {"no JSON object", "[1, 2]", "AdBlock configuration is not a JSON object"},
  };
  for (const auto& row : rows) {
    try {
      Apply(row.config, {"ads.example"});
      ADD_FAILURE() << "applied: " << row.what;
    } catch (const AdBlockFormatError& error) {
      // The message tells the refusals apart, since they all share one exception type.
      EXPECT_STREQ(error.what(), row.error) << row.what;
    }
  }
}

TEST(AdBlockServiceNames, TakesTheServicesHostNamesWithoutPortsAndLeavesAddressesOut) {
  // The subscription host is an address with a port, so it must still be recognized as an address
  // and left out once the port is gone.
  const ServiceHosts hosts{.primary = "api.service.example:8443",
                           .cdn = "cdn.service.example",
                           .subscription = "127.0.0.1:17444",
                           .siteDomain = "service.example"};
  // The result follows its own order, not that of the fields: the site domain comes before the
  // CDN, and the check's host is last. From the URL only the host is kept, in lower case, without
  // scheme, port or path.
  EXPECT_EQ(adBlockServiceNames(hosts, "https://Check.Example:9443/generate_204"),
            (Names{"api.service.example", "service.example", "cdn.service.example", "check.example"}));
  // Hosts left at their defaults and a check by address give an empty list and no error.
  EXPECT_EQ(adBlockServiceNames(ServiceHosts{}, "https://127.0.0.1:17443/generate_204"), Names{});
}

}  // namespace
}  // namespace orvantis::adblock
