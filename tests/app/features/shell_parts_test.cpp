// The servers screen's list and the window's choice of what to show, each
// from the controller's state alone.

#include <gtest/gtest.h>

#include "app/core/catalogue/server_option.h"
#include "app/features/servers/server_rows.h"
#include "app/main/shell_navigation.h"
#include "app/main/shell_routes.h"
#include "tests/support/languages.h"

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace orvantis {
namespace {

catalogue::ServerOption option(const char* url, const char* protocol, catalogue::ServerVariant variant) {
  return {QString::fromLatin1(protocol), links::ShareLinkEntry{.url = url, .remark = {}, .address = {}, .port = 0, .config = {}}, variant};
}

std::vector<catalogue::ServerGroup> twoPlaces() {
  return {{QStringLiteral("Amsterdam"),
           {option("vless://a1", "VLESS", catalogue::ServerVariant::normal),
            option("vless://a2", "VLESS", catalogue::ServerVariant::legacyPort)}},
          {QStringLiteral("Helsinki"), {option("hy2://h1", "Hysteria2", catalogue::ServerVariant::normal)}}};
}

TEST(ServerRowsTest, TheGroupHoldingTheSelectionShowsItsLabel) {
  const auto rows = servers::serverRows(twoPlaces(), QStringLiteral("vless://a2"), en);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, QStringLiteral("Amsterdam"));
  EXPECT_TRUE(rows[0].holdsSelected);
  EXPECT_EQ(rows[0].subtitle, QStringLiteral("VLESS — legacy port"));
  ASSERT_EQ(rows[0].servers.size(), 2u);
  EXPECT_FALSE(rows[0].servers[0].selected);
  EXPECT_TRUE(rows[0].servers[1].selected);
  EXPECT_EQ(rows[0].servers[1].id, QStringLiteral("vless://a2"));
  EXPECT_FALSE(rows[1].holdsSelected);
  EXPECT_EQ(rows[1].subtitle, QStringLiteral("1 entry"));
  EXPECT_EQ(rows[1].servers[0].label, QStringLiteral("Hysteria2 — fast"));
}

TEST(ServerRowsTest, WithoutASelectionEveryGroupCountsItsServers) {
  for (const std::optional<QString>& selected : {std::optional<QString>(), std::optional(QStringLiteral("gone://x"))}) {
    const auto rows = servers::serverRows(twoPlaces(), selected, ru);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].subtitle, QStringLiteral("2 входа"));
    EXPECT_EQ(rows[0].servers[0].label, QStringLiteral("VLESS — основной"));
    for (const auto& row : rows) {
      EXPECT_FALSE(row.holdsSelected);
      for (const auto& server : row.servers) EXPECT_FALSE(server.selected);
    }
  }
}

TEST(ShellStageTest, TheScreensOpenOnceTheAccountIsFirstKnownSignedInOrNot) {
  using shell::ShellStage;
  using account::AccountState;
  using account::AccountView;
  struct Case {
    const char* what;
    ShellStage current;
    AccountView view;
    ShellStage next;
  };
  const Case cases[] = {
      {"first load", ShellStage::loading, AccountView::loading(), ShellStage::loading},
      {"signed out at start", ShellStage::loading, AccountView::of(AccountState::signedOut()), ShellStage::inside},
      {"start-up failure", ShellStage::loading, AccountView::failed(QStringLiteral("x")), ShellStage::inside},
      {"service unreachable", ShellStage::loading, AccountView::of(AccountState::unreachableState()),
       ShellStage::inside},
      {"signed in", ShellStage::loading, AccountView::of({.user = api::OrvantisUser{}}), ShellStage::inside},
      // Whatever runs later (a sign-in, a refresh, a sign-out) keeps the screens.
      {"refresh running", ShellStage::inside, AccountView::loading(), ShellStage::inside},
      {"signed out from inside", ShellStage::inside, AccountView::of(AccountState::signedOut()), ShellStage::inside},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::nextStage(c.current, c.view), c.next) << c.what;
}

TEST(ShellRoutesTest, EveryScreenHasItsPathAndOnlyKnownPathsLeadAnywhere) {
  struct Case {
    const char* location;
    std::optional<QString> path;
    bool registerMode = false;
  };
  const Case cases[] = {
      {"/", "/"},
      {"/servers", "/servers"},
      {"/login", "/login"},
      {"/login?mode=register", "/login", true},
      {"/login?mode=signin", "/login", false},
      {"/account/email", "/account/email"},
      {"/settings/bypass-hosts", "/settings/bypass-hosts"},
      {"/status?mode=register", "/status", false},
      {"/settings/", std::nullopt},
      {"/Servers", std::nullopt},
      {"servers", std::nullopt},
      {"https://orvantis.example/servers", std::nullopt},
      {"//servers", std::nullopt},
      {"/servers#top", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<shell::Location> found = shell::locate(QString::fromLatin1(c.location));
    ASSERT_EQ(found.has_value(), c.path.has_value()) << c.location;
    if (!found) continue;
    EXPECT_EQ(found->path, *c.path) << c.location;
    EXPECT_EQ(found->registerMode, c.registerMode) << c.location;
  }
  for (const char* path : shell::kRoutePaths) EXPECT_TRUE(shell::locate(QString::fromLatin1(path))) << path;
}

}  // namespace
}  // namespace orvantis
