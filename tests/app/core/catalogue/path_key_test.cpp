// Path keys: the identity of a server that outlives its link.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "app/core/catalogue/path_key.h"
#include "app/core/catalogue/server_grouping.h"
#include "tests/app/core/catalogue/catalogue_fixtures.h"

namespace orvantis::catalogue {
namespace {

using testing::entry;
using testing::joined;
using testing::kHosts;

// Checked in both directions: pathKey() turns a server into place and report name, and
// findByPathKey() turns that key back into the link id.
TEST(PathKey, IsTheGroupNameAndTheReportName) {
  // The remark "Германия" carries no variant word; its address equals kHosts.primary, and that
  // alone makes the third server "через центр". The last one has no remark, so its address stands
  // in as the place.
  const std::vector<ServerGroup> groups = groupServers(
      {
          entry("🇩🇪 Германия VLESS", "vless://de-1"),
          entry("🇩🇪 Германия VLESS old port", "vless://de-2"),
          entry("Германия", "vless://central", "api.orvantis.test"),
          entry("", "trojan://no-remark", "fr.example"),
      },
      kHosts);
  const struct {
    const char* id;
    QString key;
  } cases[] = {
      {"vless://de-1", joined({u"🇩🇪 Германия", u"VLESS"})},
      {"vless://de-2", joined({u"🇩🇪 Германия", u"VLESS (старый порт)"})},
      {"vless://central", joined({u"Германия", u"VLESS (через центр)"})},
      {"trojan://no-remark", joined({u"fr.example", u"Trojan"})},
  };
  for (const auto& c : cases) {
    // Found by id across the groups, so the table does not depend on the order groupServers()
    // gives them. The pointer aims into groups, which must stay alive and unchanged until the
    // checks below.
    const ServerOption* option = nullptr;
    for (const ServerGroup& group : groups) {
      for (const ServerOption& o : group.options()) {
        if (o.id() == c.id) option = &o;
      }
    }
    ASSERT_NE(option, nullptr) << c.id;
    EXPECT_EQ(pathKey(groups, *option), c.key) << c.id;
    EXPECT_EQ(findByPathKey(groups, c.key), QString::fromUtf8(c.id));
  }
}

TEST(PathKey, ServerOutsideTheGroupsIsNamedByItsRemarkElseAddress) {
  // A server from an older list (the connected one, say) after the list changed.
  const std::vector<ServerGroup> groups = groupServers({entry("Польша", "vless://pl")}, kHosts);
  // Built by hand because groups holds nothing but Польша. With no group to name the place, the
  // remark is used whole, so "VLESS" turns up in both parts of the key.
  const ServerOption withRemark(QStringLiteral("VLESS"), entry("Швеция VLESS", "vless://se", "se.example"),
                                ServerVariant::alternate);
  const ServerOption withoutRemark(QStringLiteral("Trojan"), entry("", "trojan://fi", "fi.example"),
                                   ServerVariant::normal);
  EXPECT_EQ(nodeName(groups, withRemark), u"Швеция VLESS");
  EXPECT_EQ(pathKey(groups, withRemark), joined({u"Швеция VLESS", u"VLESS (запасной)"}));
  EXPECT_EQ(pathKey(groups, withoutRemark), joined({u"fi.example", u"Trojan"}));
}

TEST(PathKey, ServersSharingANameInAGroupGetOrdinals) {
  const std::vector<ServerGroup> groups = groupServers(
      {
          entry("Германия VLESS", "vless://first"), entry("Германия VLESS запасной", "vless://alternate"),
          entry("Германия VLESS", "vless://second"), entry("Польша VLESS", "vless://other-place"),
          entry("  Германия   VLESS ", "vless://third"),  // the same name, spaced differently
      },
      kHosts);
  ASSERT_EQ(groups.size(), 2u);
  const auto& options = groups[0].options();
  ASSERT_EQ(options.size(), 4u);
  // Options come in report order, not arrival order: the alternate arrived second but stands last.
  // The first of the three plain servers has no ordinal, and the next two get 2 and 3 in the order
  // they arrived.
  const QString expected[] = {
      joined({u"Германия", u"VLESS"}),
      joined({u"Германия", u"VLESS", u"2"}),
      joined({u"Германия", u"VLESS", u"3"}),
      joined({u"Германия", u"VLESS (запасной)"}),
  };
  // Collects the keys to show that no two servers of the group share one; a shared key could lead
  // back to just one of them.
  std::set<QString> distinct;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const QString key = pathKey(groups, options[i]);
    EXPECT_EQ(key, expected[i]) << options[i].id().toStdString();
    EXPECT_EQ(findByPathKey(groups, key), options[i].id());
    distinct.insert(key);
  }
  EXPECT_EQ(distinct.size(), options.size());
  // The place on its own keeps the plain key.
  EXPECT_EQ(pathKey(groups, groups[1].options()[0]), joined({u"Польша", u"VLESS"}));
}

TEST(FindByPathKey, FindsNothingForNoEmptyOrUnknownKeys) {
  const std::vector<ServerGroup> groups = groupServers({entry("Германия VLESS", "vless://de")}, kHosts);
  // The last key is a place without the separator and report name: a partial key must not match
  // the group's first server.
  const std::optional<QString> keys[] = {
      std::nullopt,
      QString(),
      joined({u"Германия", u"Hysteria2"}),
      joined({u"Германия", u"VLESS", u"2"}),  // there is only one
      QStringLiteral("Германия"),
  };
  for (const auto& key : keys)
    EXPECT_EQ(findByPathKey(groups, key), std::nullopt) << key.value_or("(none)").toStdString();
}

}  // namespace
}  // namespace orvantis::catalogue
