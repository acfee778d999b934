// The account controller against the local service over real HTTPS: sign-in
// and restart, sign-in by link, start-up without the service, the CDN
// preference of downloads, group profiles, and sign-out during a load.

#include <QCoroTimer>
#include <QTimer>

#include "app/core/account/group_profile_marker.h"
#include "app/core/api/api_error.h"
#include "app/core/secrets/secrets.h"
#include "app/core/share_links/subscription_format_error.h"
#include "tests/app/core/account/account_fixture.h"
#include "tests/app/core/secrets/switchable_store.h"

namespace orvantis::testing {
namespace {

using account::AccountView;
using std::chrono::seconds;

// Entries as the service's journal writes them. The route is the pattern, with {code} left as it
// stands, so one constant matches whichever code was asked for.
constexpr const char* kDownload = "subscription GET /{code}";
constexpr const char* kMirrorDownload = "cdn GET /sub/{code}";
constexpr const char* kProfileDownload = "profiles GET /g/{code}";

bool signIn(AccountRun& run, const char* email = kDemoEmail, const char* password = kDemoPassword) {
  return settle(run.controller.signIn(QString::fromLatin1(email), QString::fromLatin1(password)));
}

std::optional<QString> savedLink(secrets::SecretContext& secrets, PreferencesStore& preferences) {
  return settle(secrets::readSecret(secrets, secrets::kSubscriptionLinkKey, preferences,
                                         secrets::kSubscriptionLinkLegacy));
}

// Lets the event loop run for a while (answers, timers).
void pause(std::chrono::milliseconds length) {
  QEventLoop loop;
  // Set before exec(), which does not return until quit() runs.
  QTimer::singleShot(length, &loop, &QEventLoop::quit);
  loop.exec();
}

// One sign-in followed across two runs on the same folder and secret store. The first run has to
// log in and download; the second has to come back from what the first one stored.
TEST_F(AccountTest, SignedInAccountFillsTheServersAndSurvivesARestart) {
  AccountRun& first = start();
  settle(first.controller.build());
  ASSERT_EQ(view().phase, AccountView::Phase::data);
  EXPECT_TRUE(view().data.isSignedOut()) << "no session and no link: signed out";
  // With a zero wait the gate is only asked for what it already has; nullopt means no subscription
  // text has been approved.
  EXPECT_EQ(settle(first.gate.wait(seconds(0))), std::nullopt);

  ASSERT_TRUE(signIn(first));
  ASSERT_EQ(view().phase, AccountView::Phase::data);
  // Refers into the first run's controller, so it must not be used after stop() below destroys
  // that run.
  const account::AccountState& state = view().data;
  ASSERT_TRUE(state.user);
  EXPECT_EQ(state.user->email, QString::fromLatin1(kDemoEmail));
  ASSERT_TRUE(state.subscription);
  EXPECT_TRUE(state.subscription->isActive());
  EXPECT_FALSE(state.subscriptionUnavailable);
  ASSERT_TRUE(state.devices);
  EXPECT_EQ(state.devices->currentCount, 1) << "the download registered this device by its headers";
  ASSERT_EQ(state.devices->devices.size(), 1u);
  EXPECT_EQ(state.devices->devices[0].deviceModel, QString::fromUtf8(kSuiteComputerName)) << "named as its owner did";
  EXPECT_EQ(state.devices->devices[0].osVersion, QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
  EXPECT_EQ(state.groupPreviewStatus, account::GroupPreviewStatus::loaded);
  EXPECT_EQ(servers(), 3u);
  EXPECT_EQ(count(kDownload), 1);

  stop();
  AccountRun& second = start();
  // Read before build() on purpose: the AccountRun constructor has already waited for vpn.ready(),
  // so these three can only come from storage.
  EXPECT_EQ(servers(), 3u) << "the stored subscription is back before the account loads";
  settle(second.controller.build());
  ASSERT_EQ(view().phase, AccountView::Phase::data);
  ASSERT_TRUE(view().data.user) << "the session survived the restart";
  // Nothing resets the journal between the runs, so it covers both, and the 1 is the first run's
  // login.
  EXPECT_EQ(count("primary POST /api/v1/public/auth/login"), 1) << "no second sign-in";
  const std::optional<QString> approved = settle(second.gate.wait(seconds(0)));
  ASSERT_TRUE(approved);
  EXPECT_EQ(approved->size(), 64) << "the digest of the committed text";
}

// A refused sign-in stays in the error phase, unlike a cancelled one, which goes back to the data
// phase.
TEST_F(AccountTest, WrongPasswordShowsAnErrorAndKeepsNothing) {
  AccountRun& run = start();
  settle(run.controller.build());
  EXPECT_FALSE(signIn(run, kDemoEmail, "not-the-password"));
  EXPECT_EQ(view().phase, AccountView::Phase::error);
  EXPECT_FALSE(view().error.isEmpty());
  EXPECT_EQ(servers(), 0u);
  EXPECT_FALSE(settle(run.api.hasSavedAccountSession()));
}

// Signing in by code leaves no user, so after the restart the saved link is all the second run has
// to load from.
TEST_F(AccountTest, BareCodeSignsInByLinkAndTheLinkOutlivesTheSession) {
  AccountRun& first = start();
  settle(first.controller.build());
  // The two leading spaces have to be dropped and the bare code turned into the full https link
  // that the checks below compare with.
  ASSERT_TRUE(settle(first.controller.signInWithSubscription(QStringLiteral("  ") + QString::fromLatin1(kDemoCode))));
  ASSERT_EQ(view().phase, AccountView::Phase::data);
  EXPECT_EQ(view().data.subscriptionLink, subscriptionLink());
  EXPECT_FALSE(view().data.user);
  EXPECT_EQ(servers(), 3u);
  EXPECT_EQ(savedLink(*secrets_, first.preferences), subscriptionLink());

  // Started again without a session: the saved link is downloaded again.
  stop();
  AccountRun& second = start();
  settle(second.controller.build());
  EXPECT_EQ(view().data.subscriptionLink, subscriptionLink());
  EXPECT_FALSE(view().data.subscriptionUnavailable);
  // Counted over both runs: one download at sign-in and one at the restart.
  EXPECT_EQ(count(kDownload), 2);
  EXPECT_TRUE(settle(second.gate.wait(seconds(0))));
}

TEST_F(AccountTest, SignUpGivesTheReferralFlagOnlyWhenTheServiceSaysIt) {
  // The answer has three values: true for a code the service applied, false for one it did not,
  // and nullopt when no code was sent. A plain bool could not tell the last two apart.
  const struct {
    std::optional<QString> code;
    std::optional<bool> applied;
  } cases[] = {{QStringLiteral("FRIEND-2026"), true}, {QStringLiteral("NOBODY-0000"), false}, {std::nullopt, std::nullopt}};
  AccountRun& run = start();
  settle(run.controller.build());
  for (const auto& testCase : cases) {
    // The address joins the current milliseconds with a digit for the case (1, 0, then 2 for no
    // code), so two cases within the same millisecond still get different addresses.
    const api::RegistrationForm form{
        .email = QStringLiteral("signup-%1-%2@orvantis.test")
                     .arg(QDateTime::currentMSecsSinceEpoch())
                     .arg(testCase.applied.has_value() ? int(*testCase.applied) : 2),
        .password = QStringLiteral("long-enough-1"),
        .referralCode = testCase.code,
        .legalAccepted = true};
    EXPECT_EQ(settle(run.controller.signUp(form)), testCase.applied) << testCase.code.value_or("no code").toStdString();
    ASSERT_TRUE(view().data.user);
    // Without this the next case could find the previous user still in the view, and its check for
    // a user would prove nothing.
    settle(run.controller.signOut());
  }
}

TEST_F(AccountTest, UnusableLinksAreRefusedBeforeAnyRequest) {
  AccountRun& run = start();
  settle(run.controller.build());
  for (const QString& input : {QStringLiteral(""), QStringLiteral("https://example.com/") + kDemoCode,
                               QStringLiteral("code with spaces"), QStringLiteral("http://") + hosts().cdn}) {
    try {
      settle(run.controller.signInWithSubscription(input));
      ADD_FAILURE() << input.toStdString() << " was taken";
    } catch (const links::SubscriptionFormatError& error) {
      EXPECT_EQ(error.reason(), links::SubscriptionFormatError::Reason::kNoLink);
    }
    EXPECT_FALSE(settle(run.controller.trySignInWithSubscription(input)));
  }
  EXPECT_EQ(count(kDownload) + count(kMirrorDownload), 0);
}

TEST_F(AccountTest, StartWithoutTheServiceKeepsTheSavedLinkAndItsServers) {
  AccountRun& first = start();
  settle(first.controller.build());
  ASSERT_TRUE(settle(first.controller.signInWithSubscription(QString::fromLatin1(kDemoCode))));
  stop();

  // Closes every way to the subscription text, the link's own host as well as the mirror on the
  // CDN, along with the primary API host.
  setFaults(R"([{"host": "primary", "refuse": true}, {"host": "cdn", "refuse": true},
                {"host": "subscription", "refuse": true}])");
  AccountRun& second = start();
  settle(second.controller.build());
  ASSERT_EQ(view().phase, AccountView::Phase::data);
  EXPECT_EQ(view().data.subscriptionLink, subscriptionLink());
  // A saved link gives the account something to show, so the outage is not reported as
  // unreachable; the next test has the same outage without a link.
  EXPECT_FALSE(view().data.unreachable);
  EXPECT_EQ(servers(), 3u) << "the stored servers stay";
  // The stored servers alone do not open the gate: they are listed, yet no text counts as approved
  // in this run.
  EXPECT_EQ(settle(second.gate.wait(seconds(0))), std::nullopt) << "nothing approved this time";
}

// With the service up, a start without session or link reads as signed out. Here nothing could be
// asked, so the state has to say unreachable instead.
TEST_F(AccountTest, StartWithoutTheServiceAndWithoutALinkIsUnreachable) {
  setFaults(R"([{"host": "primary", "refuse": true}, {"host": "cdn", "refuse": true}])");
  AccountRun& run = start();
  settle(run.controller.build());
  ASSERT_EQ(view().phase, AccountView::Phase::data);
  EXPECT_TRUE(view().data.isUnreachableState());
}

// A keyring that will not answer (locked, broken) is a storage failure: the
// saved sign-in cannot be read, which is neither signed out nor offline.
TEST_F(AccountTest, AStoreThatCannotBeReadIsNotAnUnreachableService) {
  AccountRun& first = start();
  settle(first.controller.build());
  ASSERT_TRUE(signIn(first));
  stop();

  SwitchableStore failing{plugin_->store()};
  failing.failReads = true;
  secrets_ = std::make_unique<secrets::SecretContext>(failing, *health_);
  AccountRun& second = start();
  settle(second.controller.build());
  ASSERT_EQ(view().phase, AccountView::Phase::data);
  EXPECT_TRUE(view().data.sessionUnreadable);
  EXPECT_FALSE(view().data.unreachable);
  EXPECT_FALSE(view().data.isSignedOut()) << "nothing says the person signed out";
  stop();
  secrets_ = std::make_unique<secrets::SecretContext>(plugin_->store(), *health_);
}

// The clock is now_, which moves only when the test moves it. The host fails at 0 s, so the
// refresh at 59 s still starts with the mirror and the one at 59 + 2 = 61 s goes back to the link.
// Using the mirror at 59 s does not start the minute again.
TEST_F(AccountTest, AnUnreachableSubscriptionHostSendsDownloadsToTheMirrorForAMinute) {
  AccountRun& run = start();
  settle(run.controller.build());
  ASSERT_TRUE(settle(run.controller.signInWithSubscription(QString::fromLatin1(kDemoCode))));

  // A reset, not a refused port: the client may still hold a kept-alive connection.
  setFaults(R"([{"host": "subscription", "route": "/{code}", "reset": true}])");
  settle(run.controller.refresh());
  EXPECT_FALSE(view().data.subscriptionUnavailable) << "the mirror gave the text";
  EXPECT_EQ(count(kMirrorDownload), 1);

  // Empties the journal and lifts the fault. The subscription host works again from here, so a
  // download that still goes to the mirror does so because of the remembered failure.
  ASSERT_TRUE(ServiceControl(*service_).reset());
  now_ += seconds(59);
  settle(run.controller.refresh());
  // The whole journal can be compared because this run signed in by link: without an account
  // session the refresh makes no request but the download.
  EXPECT_EQ(journal(), std::vector<std::string>{kMirrorDownload}) << "still within the minute: the mirror first";

  ASSERT_TRUE(ServiceControl(*service_).reset());
  now_ += seconds(2);
  settle(run.controller.refresh());
  EXPECT_EQ(journal(), std::vector<std::string>{kDownload}) << "after the minute: the link itself";
}

// Two memories of one failure with different lifetimes: the API client stays on the CDN route for
// the whole run, while downloads prefer the mirror for a minute only.
TEST_F(AccountTest, TheApiStayingOnTheCdnRouteSendsDownloadsToTheMirrorOnlyForAMinute) {
  AccountRun& run = start();
  settle(run.controller.build());
  // A reset, not a refused port: the start-up load left a kept-alive connection.
  setFaults(R"([{"host": "primary", "reset": true}])");
  ASSERT_TRUE(signIn(run));
  ASSERT_TRUE(run.api.onCdnRoute());
  EXPECT_EQ(count(kMirrorDownload), 1) << "the primary host failed just now: the mirror first";
  EXPECT_EQ(count(kDownload), 0);

  ASSERT_TRUE(ServiceControl(*service_).reset());
  now_ += seconds(61);
  // The primary host answers again after the reset and 61 s have passed since the failure. The
  // route is still the CDN, so this download goes to the link only if the preference follows the
  // clock and not onCdnRoute().
  settle(run.controller.refresh());
  ASSERT_TRUE(run.api.onCdnRoute()) << "the API keeps its route for the run";
  EXPECT_EQ(count(kDownload), 1) << "a minute later the link itself comes first";
  EXPECT_EQ(count(kMirrorDownload), 0);
}

// Three runs on one folder: the first stores the group's servers and their marker, the second
// cannot download but finds the marker intact, and the third finds it changed.
TEST_F(AccountTest, GroupMemberKeepsVerifiedGroupServersOnlyWhileTheirMarkerHolds) {
  AccountRun& first = start();
  settle(first.controller.build());
  ASSERT_TRUE(signIn(first, "member@orvantis.test", "orvantis-member-1"));
  ASSERT_TRUE(view().data.group);
  EXPECT_EQ(view().data.group->status(), groups::GroupReadStatus::active);
  EXPECT_FALSE(view().data.subscriptionUnavailable);
  EXPECT_EQ(servers(), 1u) << "the group's profile";
  EXPECT_EQ(count(kProfileDownload), 1) << "fetched on its own host, as the service named it";
  ASSERT_TRUE(first.preferences.getString(QString::fromLatin1(account::kGroupProfileMarkerPreference)));
  stop();

  // Only the profile host is down, so the account and its group still load and just the profile
  // text is missing.
  setFaults(R"([{"host": "profiles", "refuse": true}])");
  AccountRun& second = start();
  settle(second.controller.build());
  EXPECT_TRUE(view().data.subscriptionUnavailable);
  EXPECT_EQ(servers(), 1u) << "the stored profile is provably this group's";
  stop();

  AccountRun& third = start();
  // Written before build(), which is where the marker is compared. The fault is still in force, so
  // the marker is the only difference from the second run.
  third.preferences.setString(QString::fromLatin1(account::kGroupProfileMarkerPreference), QStringLiteral("0000"));
  settle(third.controller.build());
  EXPECT_TRUE(view().data.subscriptionUnavailable);
  EXPECT_EQ(servers(), 0u) << "servers of unknown provenance are forgotten";
}

TEST_F(AccountTest, SignOutDuringTheLoadShowsSignedOutAtOnceAndCleansUp) {
  AccountRun& first = start();
  settle(first.controller.build());
  ASSERT_TRUE(signIn(first));
  stop();

  // Holds back only the first answer to this route, long enough for the sign-out to start while
  // the load is still waiting.
  setFaults(R"([{"host": "primary", "route": "/api/v1/public/auth/me", "delay_ms": 1500, "times": 1}])");
  AccountRun& second = start();
  // The two tasks are kept and not settled at once, so that the load and the sign-out overlap.
  auto building = second.controller.build();
  EXPECT_EQ(view().phase, AccountView::Phase::loading);
  auto signingOut = second.controller.signOut();
  EXPECT_EQ(view().phase, AccountView::Phase::data);
  EXPECT_TRUE(view().data.isSignedOut()) << "the screen switches before the load ends";
  // Both have to finish before the last checks: the load so that its late result has had its
  // chance to appear, the sign-out so that its clean-up is done.
  settle(std::move(building));
  settle(std::move(signingOut));

  EXPECT_TRUE(view().data.isSignedOut()) << "the load's late result is dropped";
  EXPECT_EQ(servers(), 0u);
  EXPECT_EQ(savedLink(*secrets_, second.preferences), std::nullopt);
  EXPECT_FALSE(settle(second.api.hasSavedAccountSession()));
  EXPECT_EQ(settle(second.gate.wait(seconds(0))), std::nullopt);
}

TEST_F(AccountTest, LinkArrivingDuringTheStartupLoadIsInstalledAfterIt) {
  setFaults(R"([{"host": "primary", "route": "/api/v1/public/auth/me", "delay_ms": 800, "times": 1}])");
  AccountRun& run = start();
  auto building = run.controller.build();
  // Settled ahead of the load, which is still under way, so the call itself has to wait for its
  // turn. The link and servers are checked after both have ended, which would show a load that
  // overwrote them.
  const bool installed = settle(run.controller.trySignInWithSubscription(subscriptionLink()));
  settle(std::move(building));
  EXPECT_TRUE(installed);
  EXPECT_EQ(view().data.subscriptionLink, subscriptionLink());
  EXPECT_EQ(servers(), 3u);
}

TEST_F(AccountTest, CancellingASignInLeavesTheLoadingLookAtOnce) {
  setFaults(R"([{"host": "primary", "route": "/api/v1/public/auth/login", "delay_ms": 1500}])");
  AccountRun& run = start();
  settle(run.controller.build());
  // Made before the sign-in starts, because the same token has to name that operation again when
  // it is cancelled.
  const auto token = account::AccountController::newToken();
  auto signingIn = run.controller.signIn(QString::fromLatin1(kDemoEmail), QString::fromLatin1(kDemoPassword), token);
  EXPECT_EQ(view().phase, AccountView::Phase::loading);
  run.controller.cancelOperation(token);
  // Gives the cancellation a turn of the event loop. 50 ms is far below the 1500 ms delay of the
  // login answer, so the change of phase cannot come from that answer.
  pause(std::chrono::milliseconds(50));
  EXPECT_EQ(view().phase, AccountView::Phase::data);
  EXPECT_TRUE(view().data.isSignedOut());
  // The cancelled sign-in is still run to its end: it has to report false, and no session may be
  // left behind by it.
  EXPECT_FALSE(settle(std::move(signingIn)));
  EXPECT_FALSE(settle(run.api.hasSavedAccountSession()));
}

}  // namespace
}  // namespace orvantis::testing
