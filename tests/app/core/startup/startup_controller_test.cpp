// The start-up settings against the real plugin (an XDG autostart entry in
// the test's own configuration folder) and against a host without it.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/core/foundation/preference_keys.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/plugin_clients/plugin_autostart.h"
#include "app/core/startup/open_external.h"
#include "app/core/startup/startup_controller.h"
#include "host/method_channel.h"
#include "host/plugin_host.h"

namespace orvantis::startup {
namespace {

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    // Points the autostart folder into the test's own directory before a plugin is loaded, so the
    // entry is not written to the configuration of whoever runs the tests.
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());
  }
  QTemporaryDir folder;
  // Declaration order matters here: the store's path comes from the folder above it, and the
  // channel below needs the host to exist first.
  PreferencesStore preferences{folder.filePath(QStringLiteral("preferences.json"))};
  host::PluginHost host;
  host::MethodChannel channel{host, QStringLiteral("tessel_vless")};
};

TEST_F(StartupTest, AutostartFollowsWhatTheSystemReports) {
  QString error;
  // Loading is left to each test rather than to SetUp, because the next tests need a host on which
  // nothing answers the channel.
  ASSERT_TRUE(host.loadPlugin(QStringLiteral(ORVANTIS_PLUGIN_PATH),
                              "TesselVlessPluginRegisterWithRegistrar", &error));
  PluginAutostart autostart(channel);
  StartupController startup(preferences, autostart);
  EXPECT_EQ(QCoro::waitFor(startup.build()), (StartupSettings{false, false}));

  QCoro::waitFor(startup.setAutostart(true));
  EXPECT_TRUE(startup.settings()->autostart);
  // The entry is looked up on disk as well, so the reported setting is compared with what the
  // plugin really wrote and later removed.
  const QString entry = folder.filePath(QStringLiteral("config/autostart/orvantis.desktop"));
  EXPECT_TRUE(QFile::exists(entry));

  QCoro::waitFor(startup.setAutostart(false));
  EXPECT_FALSE(startup.settings()->autostart);
  EXPECT_FALSE(QFile::exists(entry));
}

TEST_F(StartupTest, WithoutThePluginAutostartReadsFalseAndStaysFalse) {
  PluginAutostart autostart(channel);
  StartupController startup(preferences, autostart);
  // Nothing was loaded, so the request cannot take effect, and the setting must show the real
  // state, false, instead of the value asked for.
  QCoro::waitFor(startup.setAutostart(true));
  EXPECT_EQ(startup.settings(), (StartupSettings{false, false}));
}

TEST_F(StartupTest, AutoconnectIsStoredAndAbsentReadsFalse) {
  PluginAutostart autostart(channel);
  StartupController startup(preferences, autostart);
  EXPECT_FALSE(QCoro::waitFor(startup.build()).autoconnect);
  QCoro::waitFor(startup.setAutoconnect(true));
  EXPECT_TRUE(startup.settings()->autoconnect);

  // A second store on the same file shows that the value reached the disk and is not just held in
  // the first store's memory.
  PreferencesStore reread(folder.filePath(QStringLiteral("preferences.json")));
  EXPECT_EQ(reread.getBool(QString::fromLatin1(kAutoconnectKey)), true);
}

TEST(OpenExternal, TextsThatAreNotLinksOpenNothing) {
  // Covers empty text, text without a scheme, an empty scheme and a space inside the host name.
  for (const char* text : {"", "not a link", "://missing-scheme", "http://exa mple.com"}) {
    EXPECT_FALSE(openExternal(QString::fromUtf8(text))) << text;
  }
}

}  // namespace
}  // namespace orvantis::startup
