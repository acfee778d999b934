// The site list as the person edits it, and the ready-made presets.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/core/bypass/bypass_hosts_controller.h"
#include "app/core/foundation/preferences_store.h"

namespace orvantis::bypass {
namespace {

class BypassHostsTest : public ::testing::Test {
 protected:
  QString file() const { return folder.filePath(QStringLiteral("preferences.json")); }
  QTemporaryDir folder;
  PreferencesStore preferences{file()};
  BypassHostsController hosts{preferences};
};

TEST_F(BypassHostsTest, EntriesAreStoredCleanSortedAndOnce) {
  EXPECT_EQ(hosts.add(QStringLiteral("  Zeta.Example ")), BypassAdd::added);
  EXPECT_EQ(hosts.add(QStringLiteral("1.2.3.4")), BypassAdd::added);
  EXPECT_EQ(hosts.add(QStringLiteral("zeta.example")), BypassAdd::alreadyThere);
  EXPECT_EQ(hosts.add(QStringLiteral("1.2.3.4/24")), BypassAdd::invalid);
  EXPECT_EQ(hosts.entries(), (QStringList{QStringLiteral("1.2.3.4/32"), QStringLiteral("zeta.example")}));

  hosts.remove(QStringLiteral("zeta.example"));
  PreferencesStore reread(file());
  EXPECT_EQ(BypassHostsController(reread).entries(), QStringList{QStringLiteral("1.2.3.4/32")});
}

TEST_F(BypassHostsTest, TheListHoldsAtMostTwoHundredEntries) {
  for (int i = 0; i < BypassHostsController::kMaxEntries; ++i) {
    ASSERT_EQ(hosts.add(QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256)), BypassAdd::added);
  }
  EXPECT_EQ(hosts.add(QStringLiteral("one-more.example")), BypassAdd::full);
  EXPECT_EQ(hosts.addPreset(valvePreset()), 0);
  EXPECT_EQ(hosts.entries().size(), BypassHostsController::kMaxEntries);
}

TEST_F(BypassHostsTest, APresetAddsOnlyWhatIsMissing) {
  ASSERT_EQ(hosts.add(QStringLiteral("155.133.224.0/19")), BypassAdd::added);
  EXPECT_EQ(missingFrom(valvePreset(), hosts.entries()).size(), 4);
  EXPECT_EQ(hosts.addPreset(valvePreset()), 4);
  EXPECT_EQ(hosts.addPreset(valvePreset()), 0) << "a second time adds nothing";
  EXPECT_TRUE(missingFrom(valvePreset(), hosts.entries()).isEmpty()) << "the preset's button is disabled then";
  EXPECT_EQ(hosts.entries().size(), 5);
}

}  // namespace
}  // namespace orvantis::bypass
