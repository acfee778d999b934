// The program built with one bundled list that is not the one pinned: the
// filter is unavailable, ad blocking cannot be switched on, and a connect
// that needs it starts nothing. Stored settings that cannot be read stop a
// connect unless they still say ad blocking is off.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTemporaryDir>

#include "app/core/adblock/adblock_controller.h"
#include "app/core/adblock/adblock_errors.h"
#include "app/core/adblock/adblock_filter.h"
#include "tests/app/core/adblock/adblock_connect.h"
#include "tests/app/core/secrets/caught.h"

namespace orvantis::adblock {
namespace {

TEST(TamperedList, TheFilterIsUnavailableEveryTime) {
  EXPECT_THROW(AdBlockFilter::load(), AdBlockUnavailable);
  EXPECT_THROW(AdBlockFilter::load(), AdBlockUnavailable) << "a failure is not kept as a filter";
}

TEST(TamperedList, AdBlockingCannotBeSwitchedOnButChangesWhileOffWork) {
  QTemporaryDir folder;
  PreferencesStore preferences(folder.filePath(QStringLiteral("preferences.json")));
  AdBlockController controller(preferences);
  EXPECT_EQ(orvantis::testing::errorOf<AdBlockUnavailable>(controller.setEnabled(true)),
            "AdBlock settings or bundled filter unavailable");
  EXPECT_FALSE(controller.settings().enabled);
  EXPECT_EQ(AdBlockSettings::load(preferences), AdBlockSettings{}) << "nothing stored";
  QCoro::waitFor(controller.addException(QStringLiteral("a.example")));
  EXPECT_EQ(AdBlockSettings::load(preferences).exceptions, std::set<std::string>{"a.example"});
}

TEST(TamperedList, AConnectThatNeedsTheFilterEndsIdleWithoutStarting) {
  const struct {
    const char* what;
    std::optional<QJsonValue> stored;
    bool starts;
  } rows[] = {
      {"on", QJsonObject{{"enabled", true}, {"exceptions", QJsonArray{}}}, false},
      {"on, with an unreadable exception", QJsonObject{{"enabled", true}, {"exceptions", QJsonArray{"bad_x"}}}, false},
      {"unreadable: it may be on", QStringLiteral("on"), false},
      {"unreadable without the flag", QJsonObject{{"exceptions", QJsonArray{}}}, false},
      {"off: the filter is never read", QJsonObject{{"enabled", false}, {"exceptions", QJsonArray{}}}, true},
      {"off, with an unreadable exception", QJsonObject{{"enabled", false}, {"exceptions", QJsonArray{7}}}, true},
      {"nothing stored", std::nullopt, true},
  };
  for (const bool tunnel : {false, true}) {
    for (const auto& row : rows) {
      const testing::ConnectOutcome outcome = testing::ConnectWithStored(row.stored, tunnel);
      if (row.starts) {
        EXPECT_FALSE(outcome.starts.empty()) << row.what;
      } else {
        EXPECT_TRUE(outcome.starts.empty()) << row.what;
        EXPECT_EQ(outcome.snapshot, vpn::VpnSnapshot::idle(vpn::VpnError::adBlockUnavailable)) << row.what;
      }
    }
  }
}

}  // namespace
}  // namespace orvantis::adblock
