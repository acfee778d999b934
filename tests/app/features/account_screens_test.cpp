// The account screens' decisions without a window: what stops a sign-in
// before it is sent, what each form says, and which card the account page
// shows with which texts and figures.

#include <gtest/gtest.h>

#include <QTimeZone>
#include <nlohmann/json.hpp>

#include "app/features/account/account_card.h"
#include "app/features/account/sign_in_form.h"
#include "tests/support/languages.h"

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace orvantis::account_screens {
namespace {

// The refusal cases lean on the subscription host: a link to sub.example.test may be sent, while
// the same path on another host is refused.
const ServiceHosts kHosts{.cdn = QStringLiteral("cdn.example.test"), .subscription = QStringLiteral("sub.example.test"), .siteDomain = QStringLiteral("example.test")};

// One sign-in attempt and the answer expected for it. The choices and fields go to fieldRefusal
// unchanged, and what names the row in a failure message.
struct RefusalCase {
  const char* what;
  SignInChoices choices;
  SignInFields fields;
  const char* refusal;  // English; nullptr: may be sent
};

// Holds no state of its own, so a new rule for the fields needs just another row in the list of
// cases below.
class FieldRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FieldRefusalTest, RefusesOnlyWhatCannotBeSent) {
  const RefusalCase& c = GetParam();
  // The English texts are passed in because the expected refusals are written in English; the
  // wording in Russian is not checked here.
  const std::optional<QString> refusal = fieldRefusal(c.choices, c.fields, kHosts, en);
  if (c.refusal == nullptr) {
    // The message after << is built only when the expectation fails, that is, when a refusal is
    // present, so reading through the optional here never meets an empty one.
    EXPECT_FALSE(refusal.has_value()) << c.what << ": " << refusal->toStdString();
  } else {
    // An optional without a value is unequal to any string, so a refusal that fails to appear is
    // caught here as well as one with the wrong words.
    EXPECT_EQ(refusal, QString::fromUtf8(c.refusal)) << c.what;
  }
}

// Shared by the foreign host and the blank link: both get the same sentence, so changing the
// wording in the product means changing it once here.
constexpr const char* kNoServers = "That link returned no servers. Check the code.";
constexpr const char* kBadEmail = "Enter a valid e-mail";
constexpr const char* kShortPassword = "Password must be at least 8 characters";
// Switches the form to the subscription link; with it the e-mail and password rows below would no
// longer be refused.
const SignInChoices kLink{.linkMode = true};
// Default choices stand for the plain sign-in with e-mail and password.
const SignInChoices kSignIn{};

// Outside link mode, each refused row breaks one rule and keeps the other field valid, so the
// expected sentence can have one cause. The password rows sit on the limit: 1234567 has 7
// characters and is refused, 12345678 has 8 and may be sent. Spaces around a code or an e-mail do
// no harm, but a link of three spaces counts as empty. The address demo@orvantis has its @ yet
// lacks the dot, and demo.orvantis.test is the reverse.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldRefusalTest,
    ::testing::Values(
        RefusalCase{"bare code", kLink, {.link = QStringLiteral("  k7Qm2kR9xWpL4vTz ")}, nullptr},
        RefusalCase{"link on the subscription host", kLink, {.link = QStringLiteral("https://sub.example.test/abc")},
                    nullptr},
        RefusalCase{"link on a foreign host", kLink, {.link = QStringLiteral("https://evil.test/abc")}, kNoServers},
        RefusalCase{"empty link", kLink, {.link = QStringLiteral("   ")}, kNoServers},
        // Link mode looks at nothing else.
        RefusalCase{"link mode ignores e-mail and password", kLink,
                    {.email = QStringLiteral("x"), .password = QStringLiteral("1"), .link = QStringLiteral("abc")},
                    nullptr},
        RefusalCase{"e-mail without a dot", kSignIn,
                    {.email = QStringLiteral("demo@orvantis"), .password = QStringLiteral("12345678")}, kBadEmail},
        RefusalCase{"e-mail without @", kSignIn,
                    {.email = QStringLiteral("demo.orvantis.test"), .password = QStringLiteral("12345678")},
                    kBadEmail},
        RefusalCase{"7-character password", kSignIn,
                    {.email = QStringLiteral("demo@orvantis.test"), .password = QStringLiteral("1234567")},
                    kShortPassword},
        RefusalCase{"8-character password, e-mail with spaces around", kSignIn,
                    {.email = QStringLiteral("  demo@orvantis.test "), .password = QStringLiteral("12345678")},
                    nullptr},
        RefusalCase{"registration checks the same fields", {.registering = true},
                    {.email = QStringLiteral("new@orvantis.test"), .password = QStringLiteral("short")},
                    kShortPassword}));

// Walks through the four combinations of the two boxes for a registration, then the forms that
// need neither. One box is as good as none: the same sentence comes back in all three incomplete
// cases.
TEST(LegalRefusalTest, OnlyARegistrationWithoutBothBoxesIsRefused) {
  const QString refusal = QStringLiteral("Accept the service terms and acknowledge the privacy policy.");
  EXPECT_EQ(legalRefusal({.registering = true}, en), refusal);
  EXPECT_EQ(legalRefusal({.registering = true, .termsAccepted = true}, en), refusal);
  EXPECT_EQ(legalRefusal({.registering = true, .privacyAcknowledged = true}, en), refusal);
  EXPECT_FALSE(legalRefusal({.registering = true, .termsAccepted = true, .privacyAcknowledged = true}, en));
  // Link mode lifts the demand even though the registration form is still chosen underneath and
  // both boxes are empty.
  EXPECT_FALSE(legalRefusal({.registering = true, .linkMode = true}, en));
  EXPECT_FALSE(legalRefusal({}, en));
  EXPECT_EQ(legalRefusal({.registering = true}, ru),
            QStringLiteral("Примите условия сервиса и ознакомьтесь с политикой обработки данных."));
}

// Checks the three texts that change with the form in both languages, then the password toggle,
// which depends on passwordHidden instead.
TEST(SignInTextsTest, TitleButtonAndModeLinkFollowTheForm) {
  struct Case {
    SignInChoices choices;
    bool russian;
    const char* title;
    const char* submit;
    const char* modeLink;
  };
  const Case cases[] = {
      {{}, false, "Sign in", "Sign in", "I already have a subscription link"},
      {{}, true, "Вход", "Войти", "Уже есть ссылка подписки"},
      {{.registering = true}, false, "Sign up", "Create account", "I already have a subscription link"},
      {{.registering = true}, true, "Регистрация", "Создать аккаунт", "Уже есть ссылка подписки"},
      // Link mode wins over the registration form underneath.
      {{.registering = true, .linkMode = true}, false, "Sign in with a link", "Connect", "Sign in with an account"},
      {{.linkMode = true}, true, "Вход по ссылке", "Подключить", "Войти в аккаунт"},
  };
  for (const Case& c : cases) {
    // The texts come back as a map keyed by name. A key that is missing would read as an empty
    // string, and since no expected text is empty, a renamed key fails here too.
    const QVariantMap texts = signInTexts(c.choices, textsIn(c.russian));
    EXPECT_EQ(texts.value(QStringLiteral("title")).toString(), QString::fromUtf8(c.title));
    EXPECT_EQ(texts.value(QStringLiteral("submit")).toString(), QString::fromUtf8(c.submit));
    EXPECT_EQ(texts.value(QStringLiteral("modeLink")).toString(), QString::fromUtf8(c.modeLink));
  }
  // The toggle names what a press will do, not the present state: a hidden password offers to show
  // it, a visible one to hide it.
  EXPECT_EQ(signInTexts({.passwordHidden = true}, en).value(QStringLiteral("passwordToggle")),
            QStringLiteral("Show password"));
  EXPECT_EQ(signInTexts({.passwordHidden = false}, ru).value(QStringLiteral("passwordToggle")),
            QStringLiteral("Скрыть пароль"));
}

// Account views as the controller publishes them.
account::AccountView data(account::AccountState state) { return account::AccountView::of(std::move(state)); }

// A signed-in person with a fixed address. The defaults suit tests that care about something else;
// an empty name leads to the card titled Account, and verified is set to false where the notes are
// of interest.
api::OrvantisUser user(const char* name = "Demo", bool verified = true) {
  api::OrvantisUser signedIn;
  signedIn.name = QString::fromUtf8(name);
  signedIn.isEmailVerified = verified;
  signedIn.email = QStringLiteral("demo@orvantis.test");
  return signedIn;
}

// The two traffic figures use different units: the limit is in gigabytes, the used amount in
// bytes. A limit of 0 is shown as no cap, and a missing used amount as 0.00. The device limit of 3
// matters when the state carries no device list.
api::OrvantisSubscription subscription(const char* status, std::int64_t limitGb, std::optional<std::int64_t> used) {
  return {.url = QStringLiteral("https://sub.example.test/abc"),
          .status = QString::fromLatin1(status),
          .planName = QStringLiteral("Standard"),
          // Shown as stored, whatever the local time zone.
          .expireAt = QDateTime(QDate(2031, 3, 7), QTime(23, 30), QTimeZone::utc()),
          .trafficLimit = limitGb,
          .deviceLimit = 3,
          .usedTrafficBytes = used};
}

// Feeds one view per row to accountCard and compares the kind, title and status line. An empty
// status in a row means the card must stay silent, not that the check is skipped.
TEST(AccountCardTest, CardFollowsTheAccountView) {
  struct Case {
    const char* what;
    account::AccountView view;
    CardKind kind;
    const char* title;
    const char* status;
    // Whether a sign-in outlives the program on this computer. One row turns it off and expects
    // the signed-out card to warn about it.
    bool remembers = true;
  };
  // The error row shows that a failed view falls back to the signed-out card without repeating its
  // message, boom, in the title or status. In the clean-up row two failed steps become one
  // sentence, their parts joined by a semicolon.
  const Case cases[] = {
      {"loading", account::AccountView::loading(), CardKind::loading, "", ""},
      {"error", account::AccountView::failed(QStringLiteral("boom")), CardKind::signedOut, "You are not signed in", ""},
      {"signed out", data({}), CardKind::signedOut, "You are not signed in", ""},
      {"signed out, no secure storage", data({}), CardKind::signedOut, "You are not signed in",
       "This computer has no secure storage running, so your sign-in will last only until Orvantis closes.", false},
      {"signed out, clean-up unfinished",
       data({.signOutFailures = {account::SignOutStep::link, account::SignOutStep::session}}), CardKind::signedOut,
       "You are not signed in",
       "Signed out, but not everything was cleaned up: the saved subscription link was not removed; the session "
       "could not be removed from this computer. Check Diagnostics, or sign in and out again."},
      {"saved sign-in unreadable", data(account::AccountState::sessionUnreadableState()),
       CardKind::sessionUnreadable, "Could not read your saved sign-in", ""},
      {"unreachable", data(account::AccountState::unreachableState()), CardKind::unreachable,
       "Could not reach example.test", ""},
      {"by link", data({.subscriptionLink = QStringLiteral("https://sub.example.test/abc")}), CardKind::byLink,
       "Subscription connected", "Servers: 3"},
      {"by link, download failed",
       data({.subscriptionLink = QStringLiteral("https://sub.example.test/abc"), .subscriptionUnavailable = true}),
       CardKind::byLink, "Subscription connected",
       "Could not load the server list. Press «Refresh» once you are online."},
      {"signed in", data({.user = user()}), CardKind::signedIn, "Demo", ""},
      {"signed in without a name", data({.user = user("")}), CardKind::signedIn, "Account", ""},
  };
  for (const Case& c : cases) {
    // The same 3 servers and site name go to each row. The count appears on the card of a working
    // link, as Servers: 3, and gives way to the advice to refresh when the download failed; the
    // site name appears in the unreachable title.
    const AccountCard card = accountCard(c.view, 3, QStringLiteral("example.test"), c.remembers, en);
    EXPECT_EQ(card.kind, c.kind) << c.what;
    EXPECT_EQ(card.title, QString::fromUtf8(c.title)) << c.what;
    EXPECT_EQ(card.status, QString::fromUtf8(c.status)) << c.what;
  }
  // The site name must also land inside the Russian sentence.
  EXPECT_EQ(
      accountCard(data(account::AccountState::unreachableState()), 0, QStringLiteral("example.test"), true, ru).title,
      QStringLiteral("Не удалось связаться с example.test"));
}

TEST(AccountCardTest, ActiveSubscriptionShowsExpiryTrafficAndDevices) {
  // One and a half times 1073741824 bytes, so the card should read 1.5 GB with 1024-based units.
  const std::int64_t oneAndHalfGb = 1610612736;
  const AccountCard card =
      accountCard(data({.user = user(), .subscription = subscription("active", 100, oneAndHalfGb)}), 0, {}, true, en);
  EXPECT_EQ(card.contact, QStringLiteral("demo@orvantis.test"));
  EXPECT_EQ(card.subscriptionCaption, QStringLiteral("SUBSCRIPTION"));
  EXPECT_EQ(card.plan, QStringLiteral("Standard"));
  // The stored moment is 23:30 UTC on 7 March. Converted to a zone one hour ahead it would be
  // 00:30 on the 8th, and this line would show the wrong day.
  EXPECT_EQ(card.validity, QStringLiteral("Valid until 07.03.2031"));
  EXPECT_TRUE(card.trialNote.isEmpty());
  EXPECT_EQ(card.webButton, QStringLiteral("Renew on the site"));
  // An assertion that stops the test, because the lines below index into the list.
  ASSERT_EQ(card.usage.size(), 2u);
  EXPECT_EQ(card.usage[0].label, QStringLiteral("Traffic"));
  EXPECT_EQ(card.usage[0].value, QStringLiteral("1.5 / 100 GB"));
  // 1.5 of 100 GB is 0.015. The fallback of -1 turns a missing fraction into a plain failure
  // instead of reading an empty optional.
  EXPECT_DOUBLE_EQ(card.usage[0].fraction.value_or(-1), 0.015);
  // The state has no device list, so the text comes from the subscription's limit of 3. The number
  // in use is unknown, hence no fraction for a bar.
  EXPECT_EQ(card.usage[1].value, QStringLiteral("up to 3 devices"));
  EXPECT_FALSE(card.usage[1].fraction.has_value());
}

TEST(AccountCardTest, ActiveSubscriptionWithoutADateShowsNoExpiry) {
  api::OrvantisSubscription open = subscription("ACTIVE", 100, 0);
  // Just the date is taken away; the status still says active, so the line must be empty and not
  // an introduction with nothing after it.
  open.expireAt.reset();
  EXPECT_EQ(accountCard(data({.user = user(), .subscription = open}), 0, {}, true, en).validity, QString());
  EXPECT_EQ(accountCard(data({.user = user(), .subscription = open}), 0, {}, true, ru).validity, QString());
}

// Gathers the less common parts of a card in one state: no traffic cap, no used figure, a device
// list, and a server list that failed to load.
TEST(AccountCardTest, ExpiredUncappedSubscriptionInRussian) {
  account::AccountState state{.user = user("Демо", false), .subscription = subscription("EXPIRED", 0, std::nullopt)};
  state.user->authType = QStringLiteral("TELEGRAM");
  // The count in use is 2 while one device is listed, which lets the test tell the two apart: the
  // figure must come from currentCount, the rows from the list.
  state.devices = api::OrvantisDevices{
      .devices = {{.platform = QStringLiteral("Windows"), .deviceModel = QStringLiteral("Desk"), .osVersion = {}}},
      .currentCount = 2,
      .maxCount = 4};
  state.subscriptionUnavailable = true;
  const AccountCard card = accountCard(data(state), 0, {}, true, ru);
  EXPECT_EQ(card.validity, QStringLiteral("истекла · "));
  EXPECT_EQ(card.subscriptionCaption, QStringLiteral("ПОДПИСКА"));
  ASSERT_EQ(card.usage.size(), 2u);
  EXPECT_EQ(card.usage[0].value, QStringLiteral("0.00 ГБ · без ограничения"));
  // Without a cap there is nothing to divide by, so no fraction is given.
  EXPECT_FALSE(card.usage[0].fraction.has_value());
  EXPECT_EQ(card.usage[1].value, QStringLiteral("2 / 4"));
  // 2 of 4 devices gives 0.5; with the list loaded the device row has a fraction, unlike the card
  // that knows the limit alone.
  EXPECT_DOUBLE_EQ(card.usage[1].fraction.value_or(-1), 0.5);
  // The same flag that changes the status of a card by link fills a separate note for a signed-in
  // person.
  EXPECT_EQ(card.unavailableNote, QStringLiteral("Подписка есть, но список серверов не загрузился. Нажмите «Обновить»."));
  // The notes are checked for presence alone, so their wording can change without touching this
  // test.
  EXPECT_FALSE(card.emailNote.isEmpty());
  EXPECT_FALSE(card.telegramNote.isEmpty());
  ASSERT_EQ(card.devices.size(), 1u);
  EXPECT_EQ(card.devices[0].name, QStringLiteral("Windows · Desk"));
  EXPECT_TRUE(card.devices[0].os.isEmpty());
}

// With neither a subscription nor a group, the card keeps its plan line but drops validity and
// figures, and the button invites to get a subscription instead of renewing one.
TEST(AccountCardTest, WithoutSubscriptionOffersTheTrial) {
  const AccountCard card = accountCard(data({.user = user()}), 0, {}, true, en);
  EXPECT_EQ(card.plan, QStringLiteral("No subscription yet"));
  EXPECT_EQ(card.trialNote, QStringLiteral("Check trial availability and terms in your account on the website."));
  EXPECT_TRUE(card.validity.isEmpty());
  EXPECT_TRUE(card.usage.empty());
  EXPECT_EQ(card.webButton, QStringLiteral("Get a subscription"));
}

TEST(AccountCardTest, MemberOfAnActiveGroupSeesTheSharedFigures) {
  using Json = nlohmann::json;
  const Json members = Json::array({{{"user_id", 7}, {"display_name", "Ann"}, {"role", "OWNER"}},
                                    {{"user_id", 9}, {"display_name", "Bo"}, {"role", "MEMBER"}}});
  // Here both traffic figures are bytes, unlike a personal subscription, whose limit is in
  // gigabytes: 536870912 is 0.5 GB and 10737418240 is 10 GB.
  const Json group = {{"status", "active"},  {"subscription_id", 41},         {"role", "MEMBER"},
                      {"members", members},  {"traffic_used", 536870912},     {"traffic_limit", 10737418240},
                      {"device_count", 2},   {"device_limit", 5}};
  const Json devices = {{"status", "active"},
                        {"devices",
                         {{{"device_id", "gd1_owner"}, {"owner_user_id", 7}, {"can_remove", false}},
                          {{"device_id", "gd1_member"}, {"owner_user_id", 9}, {"can_remove", true}}}}};
  // The person has no subscription of their own, so without the loaded group this state would lead
  // to the trial card of the test above.
  const AccountCard card = accountCard(data({.user = user(),
                                             .group = groups::GroupSubscriptionRead::fromResponses(group, devices),
                                             .groupPreviewStatus = account::GroupPreviewStatus::loaded}),
                                       0, {}, true, en);
  EXPECT_EQ(card.plan, QStringLiteral("Group access"));
  EXPECT_TRUE(card.trialNote.isEmpty());
  // Only an owner, or someone in no group, is sent to renew.
  EXPECT_TRUE(card.webButton.isEmpty());
  ASSERT_EQ(card.usage.size(), 2u);
  EXPECT_EQ(card.usage[0].label, QStringLiteral("Shared traffic"));
  EXPECT_EQ(card.usage[0].value, QStringLiteral("0.50 / 10.0 GB"));
  // 0.5 of 10 GB is 0.05.
  EXPECT_DOUBLE_EQ(card.usage[0].fraction.value_or(-1), 0.05);
  EXPECT_EQ(card.usage[1].value, QStringLiteral("2 / 5"));
}

}  // namespace
}  // namespace orvantis::account_screens
