// Which entries are offered, and how they form location groups.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/catalogue/server_grouping.h"
#include "tests/app/core/catalogue/catalogue_fixtures.h"

namespace orvantis::catalogue {
namespace {

using testing::entry;
using testing::kHosts;

// Keeps the order of the entries, so comparing the result checks both which ones were kept and
// their sequence.
std::vector<std::string> urls(const std::vector<links::ShareLinkEntry>& entries) {
  std::vector<std::string> result;
  for (const auto& e : entries) result.push_back(e.url);
  return result;
}

// Flattens an option into plain values, so that a whole group can be compared in one check, order
// included.
struct OptionView {
  QString id;
  QString protocol;
  ServerVariant variant;
  QString reportName;
  // Comparing vectors of OptionView in EXPECT_EQ needs this operator.
  bool operator==(const OptionView&) const = default;
};

std::vector<OptionView> view(const ServerGroup& group) {
  std::vector<OptionView> result;
  for (const ServerOption& o : group.options()) result.push_back({o.id(), o.protocol(), o.variant(), o.reportName()});
  return result;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OptionView. The variant is printed as its enum number.
void PrintTo(const OptionView& o, std::ostream* out) {
  *out << o.id.toStdString() << " " << o.reportName.toStdString() << " variant " << static_cast<int>(o.variant);
}

TEST(ProfilesForPlatform, LeavesOutCdnXhttpAndExperimentalEntriesInOrder) {
  const std::vector<links::ShareLinkEntry> entries = {
      entry("Германия VLESS", "vless://keep-1"),
      entry("Германия VLESS", "vless://cdn", "CDN.Orvantis.Test"),
      entry("Германия XHTTP", "vless://xhttp-word"),
      entry("Германия xhttp запасной", "vless://xhttp-under-suffix"),
      entry("Германия", "xhttp://xhttp-scheme"),
      entry("Германия XHTTP VLESS", "vless://keep-right-most-word-decides"),
      entry("Опыт: Польша", "vless://experiment"),
      entry("  ОПЫТНЫЙ узел", "vless://experiment-upper"),
      entry("Польша опыт", "vless://keep-opyt-not-first"),
      entry("Главный", "vless://keep-primary", "api.orvantis.test"),
      entry("", "trojan://keep-no-remark", "fr.example"),
  };
  EXPECT_EQ(
      urls(profilesForPlatform(entries, kHosts)),
      (std::vector<std::string>{"vless://keep-1", "vless://keep-right-most-word-decides", "vless://keep-opyt-not-first",
                                "vless://keep-primary", "trojan://keep-no-remark"}));
}

// The configured host may carry a port, while an entry's address is a bare host. The address
// "8443" equals the port of the first setting and must survive, which proves that the port is cut
// off and not compared.
TEST(ProfilesForPlatform, ComparesOnlyTheHostOfAHostWithPort) {
  const std::vector<links::ShareLinkEntry> entries = {
      entry("Германия", "vless://cdn-v4", "203.0.113.2"),
      entry("Германия", "vless://cdn-v6", "2001:DB8::2"),
      entry("Германия", "vless://other-v6", "2001:db8::3"),
      entry("Германия", "vless://port-is-not-host", "8443"),
  };
  EXPECT_EQ(urls(profilesForPlatform(entries, {.primary = "p.example", .cdn = "203.0.113.2:8443"})),
            (std::vector<std::string>{"vless://cdn-v6", "vless://other-v6", "vless://port-is-not-host"}));
  // The brackets are removed along with the port, and the hex digits match without regard to case,
  // so "2001:DB8::2" is left out.
  EXPECT_EQ(urls(profilesForPlatform(entries, {.primary = "p.example", .cdn = "[2001:db8::2]:443"})),
            (std::vector<std::string>{"vless://cdn-v4", "vless://other-v6", "vless://port-is-not-host"}));
  // A bare IPv6 address has colons but no port: taking its final ":2" for one would leave a host
  // that matches nothing, and cdn-v6 would stay in the list.
  EXPECT_EQ(urls(profilesForPlatform(entries, {.primary = "p.example", .cdn = "2001:db8::2"})),
            (std::vector<std::string>{"vless://cdn-v4", "vless://other-v6", "vless://port-is-not-host"}));
}

// Groups appear in the order in which their place is first met. Protocol words and variant
// suffixes are cut from the remark to get the place, so four different remarks end up under
// "Нидерланды".
TEST(GroupServers, OneGroupPerPlaceWithNormalOptionsFirst) {
  const std::vector<links::ShareLinkEntry> profiles = {
      entry("Нидерланды VLESS", "vless://nl-1"),
      entry("Нидерланды VLESS старый порт", "vless://nl-2"),
      entry("🇫🇮 Финляндия Reality запасной", "vless://fi-1"),
      entry("Нидерланды Hysteria2", "hy2://nl-3"),
      entry("🇫🇮 Финляндия", "trojan://fi-2"),
      entry("", "ss://no-remark", "203.0.113.9"),
      entry("Нидерланды WS запасной", "vless://nl-4"),
  };
  const std::vector<ServerGroup> groups = groupServers(profiles, kHosts);
  ASSERT_EQ(groups.size(), 3u);

  EXPECT_EQ(groups[0].name(), u"Нидерланды");
  // The normal nl-3 moves ahead of nl-2, which came before it in the input. "WS" in the remark
  // gives the protocol WebSocket although the scheme is vless, so a word in the remark outranks
  // the scheme.
  EXPECT_EQ(view(groups[0]), (std::vector<OptionView>{
                                 {"vless://nl-1", "VLESS", ServerVariant::normal, "VLESS"},
                                 {"hy2://nl-3", "Hysteria2", ServerVariant::normal, "Hysteria2"},
                                 {"vless://nl-2", "VLESS", ServerVariant::legacyPort, "VLESS (старый порт)"},
                                 {"vless://nl-4", "WebSocket", ServerVariant::alternate, "WebSocket (запасной)"},
                             }));

  EXPECT_EQ(groups[1].name(), u"🇫🇮 Финляндия");
  // "🇫🇮 Финляндия" has no protocol word, so Trojan comes from its scheme. It also overtakes the
  // alternate option that opened the group.
  EXPECT_EQ(view(groups[1]), (std::vector<OptionView>{
                                 {"trojan://fi-2", "Trojan", ServerVariant::normal, "Trojan"},
                                 {"vless://fi-1", "Reality", ServerVariant::alternate, "Reality (запасной)"},
                             }));

  // Without a remark the address names the place, and the scheme the protocol.
  EXPECT_EQ(groups[2].name(), u"203.0.113.9");
  EXPECT_EQ(view(groups[2]),
            (std::vector<OptionView>{{"ss://no-remark", "Shadowsocks", ServerVariant::normal, "Shadowsocks"}}));

  EXPECT_TRUE(groups[0].contains("hy2://nl-3"));
  EXPECT_FALSE(groups[0].contains("vless://fi-1"));
}

// All conditions must hold together: the primary host, the place exactly "Германия", the protocol
// VLESS and no variant suffix. Each remaining case breaks one of them. "Германия Берлин" is
// another place, and "запасной" makes the entry an alternate even on the primary host.
TEST(GroupServers, OnlyPlainVlessGermanyOnThePrimaryHostIsTheCentralEntry) {
  const struct {
    const char* remark;
    const char* url;
    const char* address;
    ServerVariant variant;
  } cases[] = {
      {"Германия VLESS", "vless://a", "api.orvantis.test", ServerVariant::central},
      {"ГЕРМАНИЯ", "vless://b", "API.Orvantis.TEST", ServerVariant::central},  // protocol from the scheme
      {"Германия Reality", "vless://c", "api.orvantis.test", ServerVariant::normal},
      {"Германия VLESS", "vless://d", "de.example", ServerVariant::normal},
      {"Германия VLESS запасной", "vless://e", "api.orvantis.test", ServerVariant::alternate},
      {"Германия", "hy2://f", "api.orvantis.test", ServerVariant::normal},
      {"Германия Берлин VLESS", "vless://g", "api.orvantis.test", ServerVariant::normal},
  };
  // The second set writes the primary host with a port; the outcomes must be the same, so the port
  // plays no part in the match.
  for (const ServiceHosts& hosts : {kHosts, ServiceHosts{.primary = "api.orvantis.test:8443", .cdn = {}}}) {
    for (const auto& c : cases) {
      // Each entry is grouped alone, so its option is sure to be the first one of the only group.
      const std::vector<ServerGroup> groups = groupServers({entry(c.remark, c.url, c.address)}, hosts);
      ASSERT_EQ(groups.size(), 1u);
      EXPECT_EQ(groups[0].options()[0].variant(), c.variant)
          << c.remark << " " << c.url << " " << c.address << " " << hosts.primary.toStdString();
    }
  }
}

// The central entry comes first in the input and still ends up behind Hysteria2, so its place
// follows from the variant and not from the order of the subscription.
TEST(GroupServers, CentralEntryIsReportedAsSuchAndGoesAfterTheNormalOnes) {
  const std::vector<ServerGroup> groups = groupServers(
      {entry("Германия VLESS", "vless://central", "api.orvantis.test"), entry("Германия Hysteria2", "hy2://de")},
      kHosts);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(view(groups[0]), (std::vector<OptionView>{
                                 {"hy2://de", "Hysteria2", ServerVariant::normal, "Hysteria2"},
                                 {"vless://central", "VLESS", ServerVariant::central, "VLESS (через центр)"},
                             }));
}

}  // namespace
}  // namespace orvantis::catalogue
