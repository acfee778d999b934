// The password recovery and e-mail verification screens' controllers, and
// the home screen's account banners, against the local service over real
// HTTPS: what each refuses before sending, what it sends in which order,
// how each failure is told, that a cancelled request tells nothing, and
// how long a closed banner stays closed.

#include <QMetaEnum>
#include <QVariant>
#include <nlohmann/json.hpp>

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/l10n/locale_controller.h"
#include "app/features/account/account_banner_controller.h"
#include "app/features/account/account_screen_controller.h"
#include "app/features/account/email_verification_controller.h"
#include "app/features/account/password_recovery_controller.h"
#include "tests/app/core/account/account_fixture.h"
#include "tests/support/event_loop_waits.h"

namespace orvantis::account_screens {

// Readable failure messages: the controllers' kinds by name.
template <typename Kind>
void printKind(Kind kind, std::ostream* out) {
  *out << QMetaEnum::fromType<Kind>().valueToKey(static_cast<int>(kind));
}
// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads have to stay in the
// controllers' namespace; moved into the tests' own namespace they would be passed over and
// failures would print bare numbers. QMetaEnum::fromType also needs each enum to be registered
// with Q_ENUM.
void PrintTo(PasswordRecoveryController::Stage kind, std::ostream* out) { printKind(kind, out); }
void PrintTo(PasswordRecoveryController::Error kind, std::ostream* out) { printKind(kind, out); }
void PrintTo(EmailVerificationController::Content kind, std::ostream* out) { printKind(kind, out); }
void PrintTo(EmailVerificationController::Notice kind, std::ostream* out) { printKind(kind, out); }
void PrintTo(EmailVerificationController::Error kind, std::ostream* out) { printKind(kind, out); }
void PrintTo(AccountBannerController::Stage kind, std::ostream* out) { printKind(kind, out); }

}  // namespace orvantis::account_screens

namespace orvantis::testing {
namespace {

using account_screens::AccountBannerController;
using account_screens::AccountScreenController;
using account_screens::EmailVerificationController;
using account_screens::PasswordRecoveryController;
using Recovery = PasswordRecoveryController;
using Verification = EmailVerificationController;

// The trimming check spells this code out again with spaces around it, so a change here has to be
// made there too.
constexpr const char* kRecoveryCode = "135790";      // the demo data's
constexpr const char* kVerificationCode = "246810";  // the demo data's
// These are whole journal entries: the host that was asked, the method and the path. A request
// that went by the other route begins with "cdn" and so does not count as one of these.
constexpr const char* kRecoveryRequest = "primary POST /api/v1/public/auth/password-recovery/request";
constexpr const char* kRecoveryConfirm = "primary POST /api/v1/public/auth/password-recovery/confirm";
constexpr const char* kEmailChange = "primary POST /api/v1/public/auth/email/change";
constexpr const char* kEmailRequest = "primary POST /api/v1/public/auth/email/request-verification";
constexpr const char* kEmailConfirm = "primary POST /api/v1/public/auth/email/confirm";
// The longest wait for a request to end. It has to exceed the client's own timeout, because the
// stalled cases wait for the client to give up and report it.
constexpr std::chrono::seconds kAnswerLimit(20);

// Fields are written by property name, as a form would do it. setProperty returns false for a name
// the class does not declare, so a misspelt field fails here. The assertion leaves only this
// helper, and the calling test goes on.
void set(QObject& form, const char* field, const char* text) {
  ASSERT_TRUE(form.setProperty(field, QString::fromUtf8(text))) << field;
}

QString text(const char* value) { return QString::fromUtf8(value); }

// The forms records that came after `revision`, as "code action incident".
std::vector<std::string> formsRecordsSince(qint64 revision) {
  const std::vector<std::string> ring = Diagnostics::current().events();
  // Takes one step of the revision as one record. With a revision of 40 before and 44 now, the
  // last four entries are read. The min below keeps the unsigned subtraction from wrapping when
  // more records came than the ring still holds.
  const auto fresh = static_cast<std::size_t>(Diagnostics::current().revision() - revision);
  std::vector<std::string> records;
  for (std::size_t i = ring.size() - std::min(fresh, ring.size()); i < ring.size(); ++i) {
    const nlohmann::json record = nlohmann::json::parse(ring[i]);
    // Other parts of the program write to the same ring, and their records would upset the counts
    // the tests expect. A missing key reads as an empty string.
    if (record.value("source", "") != "forms") continue;
    // The incident goes last so that a test can cut it off at the final space.
    records.push_back(record.value("code", "") + " " + record.value("action", "") + " " + record.value("incident", ""));
  }
  return records;
}

// Gives each test a started account run with its first build finished, and the screen controller
// that the forms and banners are attached to. The forms themselves are made in the tests, so each
// test chooses the account state they first see.
class AccountFlowsTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // A failed assertion in the base SetUp returns only from that function. Without this check the
    // lines below would run on a fixture that is half set up.
    if (HasFatalFailure()) return;
    run = &start();
    // The first build has to finish before the screen controller is made, so the tests begin from
    // a settled account state and not from one still loading.
    settle(run->controller.build());
    locale_ = std::make_unique<l10n::LocaleController>(run->preferences, l10n::Language::english);
    screen = std::make_unique<AccountScreenController>(run->controller, run->api, run->vpn, hosts(), *locale_);
  }
  void TearDown() override {
    // The screen controller was built on the locale controller and the run, so it goes first, then
    // the locale, then what the base holds.
    screen.reset();
    locale_.reset();
    AccountTest::TearDown();
  }

  // A new account of its own, signed in and not verified; the demo accounts
  // stay as every test finds them.
  QString signUp(const char* name) {
    const QString email = QString::fromLatin1(name) + QStringLiteral("@orvantis.test");
    settle(
        run->controller.signUp({.email = email, .password = QStringLiteral("first-password"), .legalAccepted = true}));
    // An EXPECT and not an ASSERT, because a function that returns a value cannot use the fatal
    // form.
    EXPECT_TRUE(view().data.user) << "signed up as " << email.toStdString();
    return email;
  }

  // Reads "busy" by name so that one helper serves both the recovery and the verification form. A
  // form that refused its input is not busy, so this also holds for it; the tests therefore check
  // the error as well. False means the limit passed.
  bool settled(const QObject& form) {
    return spinUntil([&form] { return !form.property("busy").toBool(); }, kAnswerLimit);
  }

  // The recovery asked for `email` and waiting for its code.
  void askCode(Recovery& recovery, const char* email) {
    set(recovery, "email", email);
    // The assertions below end only this helper. A test that calls it goes on after a failure, so
    // its later checks may fail as a consequence.
    recovery.send();
    ASSERT_TRUE(settled(recovery));
    ASSERT_EQ(recovery.error(), Recovery::Error::None) << recovery.errorMessage().toStdString();
    ASSERT_EQ(recovery.stage(), Recovery::Stage::Confirm);
  }

  // Points at the run that start() returned by reference; the fixture does not own it through this
  // pointer.
  AccountRun* run = nullptr;
  std::unique_ptr<AccountScreenController> screen;

 private:
  std::unique_ptr<l10n::LocaleController> locale_;
};

// Goes through the whole recovery with an account of its own, since it ends by changing the
// password. Each stage is first given input the form must refuse by itself, and the journal count
// then shows that none of it reached the service.
TEST_F(AccountFlowsTest, RecoveryRefusesWhatCannotBeSentAndSetsTheNewPassword) {
  const QString email = signUp("recovering");
  settle(run->controller.signOut());
  Recovery recovery;
  recovery.setAccount(screen.get());

  // In turn: nothing at all, a domain without a dot, no @ sign, and only spaces, which trimming
  // leaves empty.
  for (const char* address : {"", "someone@orvantis", "someone.orvantis.test", "   "}) {
    set(recovery, "email", address);
    recovery.send();
    EXPECT_EQ(recovery.error(), Recovery::Error::InvalidEmail) << '"' << address << '"';
    EXPECT_FALSE(recovery.busy());
  }
  set(recovery, "email", "someone@orvantis.t");
  EXPECT_EQ(recovery.error(), Recovery::Error::None) << "the refusal goes once the address is typed again";
  EXPECT_EQ(count(kRecoveryRequest), 0);

  // The address is sent with spaces around it and must come back without them. The temporary
  // string lives until the end of this statement, so its c_str() stays valid during the call.
  askCode(recovery, ("  " + email.toStdString() + " ").c_str());
  EXPECT_EQ(recovery.sentTo(), email) << "the address as trimmed";

  struct Refusal {
    const char* code;
    const char* password;
    Recovery::Error error;
  };
  // The first four rows pair a bad code with a good password: a letter, seven digits, five digits,
  // and a space inside that makes six characters but only five digits. The last row has the right
  // code and seven characters of password, one short of the limit.
  const Refusal refusals[] = {
      {"13579a", "new-password", Recovery::Error::InvalidCode},
      {"1357900", "new-password", Recovery::Error::InvalidCode},
      {"13579", "new-password", Recovery::Error::InvalidCode},
      {"135 79", "new-password", Recovery::Error::InvalidCode},
      {kRecoveryCode, "1234567", Recovery::Error::ShortPassword},
  };
  for (const Refusal& refusal : refusals) {
    set(recovery, "code", refusal.code);
    set(recovery, "newPassword", refusal.password);
    recovery.confirm();
    EXPECT_EQ(recovery.error(), refusal.error) << refusal.code << " / " << refusal.password;
  }
  EXPECT_EQ(count(kRecoveryConfirm), 0) << "nothing refused was sent";

  set(recovery, "code", "  135790 ");
  set(recovery, "newPassword", "12345678");
  // Both values sit at the edge of what is accepted: nine characters that trim to six digits, and
  // a password of exactly eight.
  recovery.confirm();
  ASSERT_TRUE(settled(recovery));
  EXPECT_EQ(recovery.error(), Recovery::Error::None) << recovery.errorMessage().toStdString();
  EXPECT_EQ(recovery.stage(), Recovery::Stage::Done);
  // Signing in shows that the service stored the new password, which the Done stage alone would
  // not.
  EXPECT_TRUE(settle(run->controller.signIn(email, QStringLiteral("12345678")))) << "the eight characters took";
}

// One failing request: the step it happens at, the faults set in the service beforehand, and what
// the form must show. Empty faults leave the service to answer as it normally does.
struct FailureCase {
  const char* what;
  bool atConfirm;  // else the request for a code
  const char* faults;
  Recovery::Error error;
  const char* message;  // for the kinds that carry one
};

// Without this GoogleTest would print the struct as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }

class RecoveryFailureTest : public AccountFlowsTest, public ::testing::WithParamInterface<FailureCase> {};

// Runs one request that fails and checks the kind, the message and the stage. The stage must not
// move, so that the person can correct the input or try again from where they are.
TEST_P(RecoveryFailureTest, TellsItsKindAndStaysAtItsStage) {
  const FailureCase& c = GetParam();
  Recovery recovery;
  recovery.setAccount(screen.get());
  // The code is asked for before the faults are set, so that the step leading up to the
  // confirmation works and only the confirmation can fail.
  if (c.atConfirm) askCode(recovery, kDemoEmail);
  if (c.faults[0] != '\0') setFaults(c.faults);

  if (c.atConfirm) {
    set(recovery, "code", "000000");
    set(recovery, "newPassword", kDemoPassword);
    recovery.confirm();
  } else {
    set(recovery, "email", kDemoEmail);
    recovery.send();
  }
  ASSERT_TRUE(settled(recovery));
  EXPECT_EQ(recovery.error(), c.error);
  // Compared for every case, so a kind without a message must leave it empty and not pass on the
  // service's text.
  EXPECT_EQ(recovery.errorMessage(), text(c.message));
  EXPECT_EQ(recovery.stage(), c.atConfirm ? Recovery::Stage::Confirm : Recovery::Stage::Ask);
}

// A 422 at the confirmation reads the same as a wrong code, and both 502 and 503 at the request
// mean the mail is unavailable. Other statuses keep the service's "detail" text; the HTML body has
// none, so "HTTP 500" is shown and not the page. Tests are named by index because the descriptions
// contain spaces, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryFailureTest,
    ::testing::Values(FailureCase{"wrong code", true, "", Recovery::Error::CodeRejected, ""},
                      FailureCase{"code refused as invalid", true,
                                  R"([{"route": "/api/v1/public/auth/password-recovery/confirm", "status": 422}])",
                                  Recovery::Error::CodeRejected, ""},
                      FailureCase{"mail service down", false,
                                  R"([{"route": "/api/v1/public/auth/password-recovery/request", "status": 503}])",
                                  Recovery::Error::MailUnavailable, ""},
                      FailureCase{"mail gateway failing", false,
                                  R"([{"route": "/api/v1/public/auth/password-recovery/request", "status": 502}])",
                                  Recovery::Error::MailUnavailable, ""},
                      FailureCase{"any other answer", false,
                                  R"([{"route": "/api/v1/public/auth/password-recovery/request", "status": 429,
                         "body": "{\"detail\": \"Too many requests, wait a minute\"}"}])",
                                  Recovery::Error::ApiFailure, "Too many requests, wait a minute"},
                      FailureCase{"connection reset", false,
                                  R"([{"route": "/api/v1/public/auth/password-recovery/request", "reset": true}])",
                                  Recovery::Error::NoConnection, ""},
                      FailureCase{"no answer in time", true,
                                  R"([{"route": "/api/v1/public/auth/password-recovery/confirm", "stall": true}])",
                                  Recovery::Error::Timeout, ""},
                      FailureCase{"an answer that is not JSON", false,
                                  R"([{"route": "/api/v1/public/auth/password-recovery/request", "status": 500,
                         "body": "<html>oops</html>", "content_type": "text/html"}])",
                                  Recovery::Error::ApiFailure, "HTTP 500"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::to_string(info.index); });

TEST_F(AccountFlowsTest, RecoveryIsUnavailableOnTheFallbackRoute) {
  // The service's notices move the client to the CDN when the primary host fails.
  setFaults(R"([{"host": "primary", "reset": true}])");
  // Only the change of route matters here, so the result of the call is ignored and the next line
  // checks the route.
  settle(run->api.notices());
  ASSERT_TRUE(run->api.onCdnRoute());
  setFaults(R"([{"host": "cdn", "route": "/api/v1/public/auth/password-recovery/request", "status": 405}])");
  Recovery recovery;
  recovery.setAccount(screen.get());
  set(recovery, "email", kDemoEmail);
  recovery.send();
  ASSERT_TRUE(settled(recovery));
  EXPECT_EQ(recovery.error(), Recovery::Error::RouteUnavailable);
  // The 405 gets its own kind, where another status would be an ApiFailure, and the request is not
  // repeated on this route.
  EXPECT_EQ(count("cdn POST /api/v1/public/auth/password-recovery/request"), 1);
}

// A good request followed by a refused one must leave two pairs of records, each a start and an
// outcome joined by a shared incident.
TEST_F(AccountFlowsTest, EveryRecoveryRequestIsOneRecordedOperation) {
  Recovery recovery;
  recovery.setAccount(screen.get());
  const qint64 before = Diagnostics::current().revision();
  askCode(recovery, kDemoEmail);
  set(recovery, "code", "000000");
  set(recovery, "newPassword", kDemoPassword);
  recovery.confirm();
  ASSERT_TRUE(settled(recovery));

  const std::vector<std::string> records = formsRecordsSince(before);
  ASSERT_EQ(records.size(), 4u);
  auto incident = [](const std::string& record) { return record.substr(record.rfind(' ') + 1); };
  // The incident is taken from the record itself, so this line checks only the code and the
  // action. The next line compares against the same incident and so proves that the pair belongs
  // together.
  EXPECT_EQ(records[0], "started recoveryRequest " + incident(records[0]));
  EXPECT_EQ(records[1], "succeeded recoveryRequest " + incident(records[0]));
  EXPECT_EQ(records[2], "started recoveryConfirm " + incident(records[2]));
  EXPECT_EQ(records[3], "failed recoveryConfirm " + incident(records[2]));
  EXPECT_NE(incident(records[0]), incident(records[2])) << "each request is an operation of its own";
}

TEST_F(AccountFlowsTest, LeavingDuringARequestEndsItWithoutAnError) {
  setFaults(R"([{"route": "/api/v1/public/auth/password-recovery/request", "stall": true}])");
  Recovery recovery;
  recovery.setAccount(screen.get());
  const qint64 before = Diagnostics::current().revision();
  set(recovery, "email", kDemoEmail);
  recovery.send();
  ASSERT_TRUE(recovery.busy());
  recovery.send();  // ignored while one runs
  // Waits until the service has the request, so that leaving cancels one that is really under way.
  // The count of 1 at the end also shows that the second send() added nothing.
  ASSERT_TRUE(spinUntil([this] { return count(kRecoveryRequest) == 1; }));

  recovery.leave();
  // The form is free as soon as leave() returns, while the record of the stop may come later; that
  // is why the next line waits for it.
  EXPECT_FALSE(recovery.busy());
  ASSERT_TRUE(spinUntil([before] { return formsRecordsSince(before).size() == 2; }, kAnswerLimit));
  EXPECT_EQ(formsRecordsSince(before)[1].substr(0, 8), "stopped ");
  EXPECT_EQ(recovery.error(), Recovery::Error::None);
  EXPECT_EQ(recovery.stage(), Recovery::Stage::Ask);
  EXPECT_EQ(count(kRecoveryRequest), 1);
}

// Follows one address from the prefilled field to a verified account. On the way it separates
// three outcomes: input the form refuses, a well-formed code the service refuses, and the right
// code.
TEST_F(AccountFlowsTest, VerifyingTheAccountsOwnAddressRefreshesTheAccount) {
  const QString email = signUp("verifying");
  Verification verification;
  verification.setAccount(screen.get());
  EXPECT_EQ(verification.property("address").toString(), email) << "filled from the account";
  EXPECT_EQ(verification.content(), Verification::Content::Form);

  // In turn: a domain without a dot, a space inside, nothing before the @, and two @ signs.
  for (const char* address : {"verifying@orvantis", "verifying orvantis@test.x", "@orvantis.test", "a@b@c.d"}) {
    set(verification, "address", address);
    verification.sendCode();
    EXPECT_EQ(verification.error(), Verification::Error::BadAddress) << address;
  }
  EXPECT_EQ(count(kEmailRequest), 0);

  set(verification, "address", (" " + email.toStdString() + "  ").c_str());
  EXPECT_EQ(verification.error(), Verification::Error::None) << "the refusal goes once the address is typed again";
  verification.sendCode();
  ASSERT_TRUE(verification.busy());
  ASSERT_TRUE(settled(verification));
  EXPECT_EQ(verification.error(), Verification::Error::None);
  EXPECT_TRUE(verification.codeSent());
  EXPECT_EQ(verification.notice(), Verification::Notice::CodeSent);
  EXPECT_EQ(verification.noticeAddress(), email);
  // The typed address had spaces around it, so the comparison with the account's address has to be
  // made after trimming; otherwise a needless change request would go out first.
  EXPECT_EQ(count(kEmailChange), 0) << "the account's own address is not changed";

  // The last code is six full-width digits. Unicode counts them as digits, so a check that accepts
  // any digit character would let them through; only 0 to 9 will do.
  for (const char* code : {"24681", "24681a", "2468100", "２４６８１０"}) {
    set(verification, "code", code);
    verification.confirm();
    EXPECT_EQ(verification.error(), Verification::Error::BadCode) << code;
    EXPECT_EQ(verification.notice(), Verification::Notice::None) << "each request clears the notice";
  }
  set(verification, "code", "000000");
  // Six zeros pass the form's own check, so this refusal comes from the service and has a
  // different kind from the ones above.
  verification.confirm();
  ASSERT_TRUE(settled(verification));
  EXPECT_EQ(verification.error(), Verification::Error::ApiFailure) << "the service refused the code";
  EXPECT_FALSE(verification.verified());

  set(verification, "code", " 246810 ");
  verification.confirm();
  ASSERT_TRUE(settled(verification));
  EXPECT_EQ(verification.error(), Verification::Error::None);
  EXPECT_TRUE(verification.verified());
  EXPECT_EQ(verification.notice(), Verification::Notice::Verified);
  EXPECT_EQ(verification.property("code").toString(), QString()) << "the code field is cleared";
  // The form counts as verified once the confirmation is answered, but the account is reloaded
  // after that, so its flag has to be waited for. The phase is tested first because the user is
  // read only once the data is there.
  ASSERT_TRUE(spinUntil(
      [this] { return view().phase == account::AccountView::Phase::data && view().data.user->isEmailVerified; },
      kAnswerLimit))
      << "the account is refreshed";
  EXPECT_EQ(verification.content(), Verification::Content::Verified);
  EXPECT_EQ(verification.verifiedAddress(), email);
  // The two are the zeros and the right code; the four malformed ones were not sent.
  EXPECT_EQ(count(kEmailConfirm), 2);
}

TEST_F(AccountFlowsTest, ANewAddressBecomesThePendingOneBeforeItsCode) {
  signUp("moving");
  Verification verification;
  verification.setAccount(screen.get());
  set(verification, "address", " moved@orvantis.test ");
  verification.sendCode();
  ASSERT_TRUE(settled(verification));
  ASSERT_EQ(verification.error(), Verification::Error::None);
  EXPECT_EQ(verification.noticeAddress(), QStringLiteral("moved@orvantis.test"));
  // Keeps only the two requests whose order matters, so other traffic in the journal cannot
  // disturb the comparison. The change has to come first, as the code is meant for the new
  // address.
  std::vector<std::string> sent;
  for (const std::string& entry : journal()) {
    if (entry == kEmailChange || entry == kEmailRequest) sent.push_back(entry);
  }
  EXPECT_EQ(sent, (std::vector<std::string>{kEmailChange, kEmailRequest}));

  set(verification, "code", kVerificationCode);
  verification.confirm();
  ASSERT_TRUE(settled(verification));
  ASSERT_TRUE(spinUntil(
      [this] { return view().phase == account::AccountView::Phase::data && view().data.user->isEmailVerified; },
      kAnswerLimit));
  // The account itself now carries the new address, not only the form.
  EXPECT_EQ(view().data.user->email, QStringLiteral("moved@orvantis.test"));
  EXPECT_EQ(verification.verifiedAddress(), QStringLiteral("moved@orvantis.test"));
}

TEST_F(AccountFlowsTest, VerificationFailuresAreToldByKind) {
  signUp("failing");
  Verification verification;
  verification.setAccount(screen.get());
  struct Case {
    const char* faults;
    Verification::Error error;
  };
  // Here a 503 is a plain ApiFailure, unlike in recovery, where it means the mail is unavailable.
  // A reset and a stall share one kind, where recovery tells them apart.
  const Case cases[] = {
      {R"([{"route": "/api/v1/public/auth/email/request-verification", "status": 503}])",
       Verification::Error::ApiFailure},
      {R"([{"route": "/api/v1/public/auth/email/request-verification", "reset": true}])",
       Verification::Error::Unreachable},
      {R"([{"route": "/api/v1/public/auth/email/request-verification", "stall": true}])",
       Verification::Error::Unreachable},
  };
  // One form serves all the cases, with the address it took from the account, so each attempt also
  // has to replace the error of the one before.
  for (const Case& c : cases) {
    setFaults(c.faults);
    verification.sendCode();
    ASSERT_TRUE(settled(verification));
    EXPECT_EQ(verification.error(), c.error) << c.faults;
    EXPECT_FALSE(verification.codeSent());
  }
}

// No test account is signed in here, so the form has no address to work with, and sendCode() must
// return without starting a request.
TEST_F(AccountFlowsTest, ASignedOutPersonIsAskedToSignInFirst) {
  Verification verification;
  verification.setAccount(screen.get());
  EXPECT_EQ(verification.content(), Verification::Content::SignedOut);
  verification.sendCode();
  EXPECT_FALSE(verification.busy());
  EXPECT_EQ(count(kEmailRequest), 0);
}

TEST_F(AccountFlowsTest, AnEndedSubscriptionShowsItsBannerUntilClosedForThatPeriod) {
  ASSERT_TRUE(
      settle(run->controller.signIn(QStringLiteral("lapsed@orvantis.test"), QStringLiteral("orvantis-lapsed-1"))));
  // Checked fatally because the subscription is dereferenced further down.
  ASSERT_TRUE(view().data.subscription);
  {
    // The inner block destroys both banners before the next one is made, so what is remembered
    // later can only come from the preferences.
    AccountBannerController expiry(account::BannerKind::expiry, *screen, run->preferences);
    AccountBannerController traffic(account::BannerKind::traffic, *screen, run->preferences);
    EXPECT_TRUE(expiry.visible());
    EXPECT_EQ(expiry.stage(), AccountBannerController::Stage::Ended);
    EXPECT_TRUE(expiry.danger());
    EXPECT_FALSE(expiry.trial());
    // A period that is over gives zero days, not a negative number.
    EXPECT_EQ(expiry.daysLeft(), 0);
    EXPECT_FALSE(traffic.visible()) << "no traffic banner for a subscription that has ended";

    expiry.dismiss();
    EXPECT_FALSE(expiry.visible());
    // Closing writes two keys, the stage and the period it was closed for. The period ties the
    // closing to this subscription term, so that it need not hide the banner of a later one.
    EXPECT_EQ(run->preferences.getString(QStringLiteral("orvantis.expiry.dismissed")), QStringLiteral("isteklo"));
    EXPECT_EQ(run->preferences.getString(QStringLiteral("orvantis.expiry.dismissedFor")),
              account::periodOf(*view().data.subscription));
  }
  AccountBannerController later(account::BannerKind::expiry, *screen, run->preferences);
  EXPECT_FALSE(later.visible()) << "closed for this period, also after a restart";

  // As an earlier version left it: the stage without its period, which the
  // banner then takes as this period's.
  ASSERT_TRUE(run->preferences.remove(QStringLiteral("orvantis.expiry.dismissedFor")));
  // Constructing the banner is enough to fill in the missing period; nothing is dismissed again
  // here. It stays hidden and the key removed above is back.
  AccountBannerController legacy(account::BannerKind::expiry, *screen, run->preferences);
  EXPECT_FALSE(legacy.visible());
  EXPECT_EQ(run->preferences.getString(QStringLiteral("orvantis.expiry.dismissedFor")),
            account::periodOf(*view().data.subscription));
}

}  // namespace
}  // namespace orvantis::testing
