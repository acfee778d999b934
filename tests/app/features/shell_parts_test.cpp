// The window's choice of what to show and its paths, each from the
// controller's state alone.

#include <gtest/gtest.h>

#include "app/main/shell_navigation.h"
#include "app/main/shell_routes.h"

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace orvantis {
namespace {

// The stage moves one way. The first view that is not loading opens the screens, whether it brings
// a user, a signed-out state or a failure, and after that no view in the table leads back to
// loading.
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
  // A failed start-up and an unreachable service also open the screens; otherwise a person without
  // a connection would stay at the loading stage.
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

// A location is split into its path and its query. The path must match a known one exactly, and
// the query matters only as mode=register on /login: the same query on /status is accepted but
// leaves registerMode false.
TEST(ShellRoutesTest, EveryScreenHasItsPathAndOnlyKnownPathsLeadAnywhere) {
  struct Case {
    const char* location;
    // Empty means the location must be refused.
    std::optional<QString> path;
    bool registerMode = false;
  };
  // The refused ones are near misses of real paths: a trailing slash, another letter case, no
  // leading slash, a full address, a double slash that would name a host, and a fragment.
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
    // Stops the test on a mismatch, so past the check below both optionals hold a value and can be
    // dereferenced.
    ASSERT_EQ(found.has_value(), c.path.has_value()) << c.location;
    if (!found) continue;
    EXPECT_EQ(found->path, *c.path) << c.location;
    EXPECT_EQ(found->registerMode, c.registerMode) << c.location;
  }
  // Goes through the route table itself, so a path added there is checked without a new case
  // above.
  for (const char* path : shell::kRoutePaths) EXPECT_TRUE(shell::locate(QString::fromLatin1(path))) << path;
}

}  // namespace
}  // namespace orvantis
