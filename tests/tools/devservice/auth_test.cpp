// Sessions against the running service: sign-in statuses and cookies,
// rotation on refresh, the CDN's refusal of plain authentication, and sealed
// requests made by the client-side sealer.

#include <gtest/gtest.h>

#include <QDateTime>
#include <chrono>
#include <memory>
#include <optional>

#include "tests/tools/devservice/devservice_process.h"
#include "tests/tools/devservice/test_sealer.h"
#include "tests/tools/devservice/trusted_client.h"

namespace orvantis::testing {
namespace {

// Goes in front of the paths that api() builds. The cookie tests expect the same text as the
// cookie path, so a new prefix has to be changed there too.
constexpr const char* kApi = "/api/v1/public";
// No test here registers this account: the service has to know it, with the password below, as
// soon as it starts.
constexpr const char* kDemoEmail = "demo@orvantis.test";
constexpr const char* kDemoPassword = "orvantis-demo-1";

// Unix time in whole seconds, the unit of the timestamp inside a sealed payload.
std::int64_t now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Built through the JSON library, so quotes or backslashes in a value are escaped rather than
// breaking the body.
QByteArray loginBody(const std::string& email, const std::string& password) {
  return QByteArray::fromStdString(nlohmann::json{{"email", email}, {"password", password}}.dump());
}

// Turns the cookies of an answer into the value of a request's Cookie header, dropping path,
// expiry and flags: cookies a=1 and b=2 give "a=1; b=2". An answer without cookies gives an empty
// value.
QByteArray cookieHeader(const HttpResult& result) {
  QByteArray header;
  for (const QNetworkCookie& cookie : result.setCookies) {
    if (!header.isEmpty()) header += "; ";
    header += cookie.name() + "=" + cookie.value();
  }
  return header;
}

// One service process serves the whole suite, while the client is made anew for each test.
// Accounts, sessions and used nonces therefore outlive the test that made them, which is why the
// tests draw random nonces and random addresses for new accounts.
class DevServiceAuth : public ::testing::Test {
 protected:
  // The constructor waits for the start line. A service that fails to start is not reported here
  // but by SetUp(), in the tests themselves.
  static void SetUpTestSuite() { service_ = new DevServiceProcess(ORVANTIS_DEVSERVICE_PROGRAM); }
  static void TearDownTestSuite() { delete std::exchange(service_, nullptr); }

  // A failed assertion here keeps GoogleTest from running the test body, which would otherwise use
  // a null client_. The check also has to come before caPath(), because reading a member of a
  // start line that is still null throws.
  void SetUp() override {
    ASSERT_TRUE(service_->ready()) << service_->errorOutput().toStdString();
    client_ = std::make_unique<TrustedClient>(service_->caPath());
  }

  std::string api(const char* host, const std::string& path) const { return service_->base(host) + kApi + path; }

  // Opens a new session on every call; the tests hand its cookies on themselves, in an explicit
  // Cookie header.
  HttpResult login(const char* host = "primary") {
    return client_->send("POST", api(host, "/auth/login"), loginBody(kDemoEmail, kDemoPassword));
  }

  // The sealed token travels in the path of a GET, without a body. The payload is sealed again on
  // each call, so a test that has to repeat the very same token seals it once and calls client_
  // directly.
  HttpResult sealed(const char* host, const nlohmann::ordered_json& payload) {
    return client_->send("GET", api(host, "/sealed/" + sealForService(service_->sealingPublicKey(), payload.dump())));
  }

  // The usual probe for a live session: 200 with the account's data when the cookies are accepted,
  // 401 when they are not.
  HttpResult me(const char* host, const QByteArray& cookies) {
    return client_->send("GET", api(host, "/auth/me"), {}, {{"Cookie", cookies}});
  }

  // Static because GoogleTest's suite hooks are static and the tests share the process.
  static DevServiceProcess* service_;
  std::unique_ptr<TrustedClient> client_;
};

DevServiceProcess* DevServiceAuth::service_ = nullptr;

TEST_F(DevServiceAuth, StartLineNamesEveryHostTheCaAndTheKeys) {
  const auto& line = service_->startLine();
  for (const char* host : {"primary", "subscription", "profiles", "control"}) {
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a prefix check. A host missing from the start line reads as empty text and fails it.
    EXPECT_EQ(line.value(host, "").rfind("127.0.0.1:", 0), 0u) << host;
  }
  // The CDN listens on a loopback address of its own, apart from the four hosts above.
  EXPECT_EQ(line.value("cdn", "").rfind("127.0.0.2:", 0), 0u);
  EXPECT_FALSE(QSslCertificate::fromPath(QString::fromStdString(service_->caPath())).isEmpty());
  // With this option a character outside the alphabet makes the decoded result empty, so a size of
  // 32 also shows that the text was proper base64url.
  EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(service_->sealingPublicKey()),
                                   QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors)
                .size(),
            32);
  // 32 bytes are 256 bits; at 6 bits a character that takes 43 characters, and padding would make
  // it 44.
  EXPECT_EQ(service_->sealingPublicKey().size(), 43u);
  EXPECT_EQ(line["update_keys"].value("primary", "").size(), 43u);
  EXPECT_NE(line["update_keys"].value("primary", ""), line["update_keys"].value("rescue", ""));
  EXPECT_GE(service_->controlToken().size(), 32u);
}

// The rows fix how credentials are compared: the address without regard to case, the password
// exactly, down to a trailing space. An unknown address gets the same 401 as a wrong password,
// while an empty password is refused as invalid input with 422.
TEST_F(DevServiceAuth, LoginAnswersByCredentials) {
  const struct {
    std::string email;
    std::string password;
    int status;
  } cases[] = {
      {kDemoEmail, kDemoPassword, 200},
      {"DEMO@orvantis.test", kDemoPassword, 200},
      {kDemoEmail, "orvantis-demo-2", 401},
      {kDemoEmail, std::string(kDemoPassword) + " ", 401},
      {"nobody@orvantis.test", kDemoPassword, 401},
      {kDemoEmail, "", 422},
  };
  for (const auto& testCase : cases) {
    const HttpResult result =
        client_->send("POST", api("primary", "/auth/login"), loginBody(testCase.email, testCase.password));
    EXPECT_EQ(result.status, testCase.status) << testCase.email << " / " << testCase.password;
    // A successful sign-in sets the access and the refresh cookie; a refusal must set none.
    EXPECT_EQ(result.setCookies.size(), testCase.status == 200 ? 2 : 0) << testCase.email;
  }
}

TEST_F(DevServiceAuth, SessionCookiesAreSecureHostOnlyScopedAndExpiring) {
  const HttpResult result = login();
  ASSERT_EQ(result.status, 200);
  const QNetworkCookie* access = result.cookie("access_token");
  const QNetworkCookie* refresh = result.cookie("refresh_token");
  // Stops the test here, since the loop below dereferences both pointers.
  ASSERT_TRUE(access && refresh);
  const QDateTime current = QDateTime::currentDateTimeUtc();
  for (const QNetworkCookie* cookie : {access, refresh}) {
    EXPECT_TRUE(cookie->isSecure()) << cookie->name().toStdString();
    EXPECT_TRUE(cookie->isHttpOnly()) << cookie->name().toStdString();
    EXPECT_EQ(cookie->path(), "/api/v1/public");
    EXPECT_TRUE(cookie->domain().isEmpty()) << "bound to the answering host only";
    // Qt calls a cookie without an expiry date a session cookie, so this requires that a date was
    // sent.
    EXPECT_FALSE(cookie->isSessionCookie()) << "kept across restarts";
    EXPECT_GT(cookie->expirationDate(), current);
    EXPECT_GE(cookie->value().size(), 32);
  }
  // The refresh token has to outlast the access token, or there would be nothing left to renew an
  // expired session with.
  EXPECT_LT(access->expirationDate(), refresh->expirationDate());
  EXPECT_NE(access->value(), refresh->value());
}

TEST_F(DevServiceAuth, ProtectedRoutesNeedALiveAccessToken) {
  const HttpResult session = login();
  ASSERT_EQ(session.status, 200);
  const QByteArray access = "access_token=" + session.cookie("access_token")->value();
  // A genuine token of the wrong kind: the refresh token must not open protected routes in place
  // of the access token.
  const QByteArray refreshOnly = "refresh_token=" + session.cookie("refresh_token")->value();
  // Each path is asked with no cookie, with the refresh token, with a made-up token and with the
  // real one. The closing 200 shows that the three refusals came from the token and not from the
  // route.
  for (const char* path : {"/auth/me", "/subscription/current", "/subscription/devices", "/tester"}) {
    EXPECT_EQ(client_->send("GET", api("primary", path)).status, 401) << path;
    EXPECT_EQ(client_->send("GET", api("primary", path), {}, {{"Cookie", refreshOnly}}).status, 401) << path;
    EXPECT_EQ(client_->send("GET", api("primary", path), {}, {{"Cookie", "access_token=forged"}}).status, 401)
        << path;
    EXPECT_EQ(client_->send("GET", api("primary", path), {}, {{"Cookie", access}}).status, 200) << path;
  }
  const HttpResult user = me("primary", access);
  EXPECT_EQ(user.json().value("email", ""), kDemoEmail);
  EXPECT_EQ(user.json().value("auth_type", ""), "EMAIL");
}

TEST_F(DevServiceAuth, RefreshRotatesTheSessionAndRefusesTheOldToken) {
  const HttpResult first = login();
  ASSERT_EQ(first.status, 200);
  // Kept as sent at sign-in, so that it can be presented again after it has been exchanged.
  const QByteArray oldRefresh = "refresh_token=" + first.cookie("refresh_token")->value();

  const HttpResult rotated = client_->send("POST", api("primary", "/auth/refresh"), {}, {{"Cookie", oldRefresh}});
  ASSERT_EQ(rotated.status, 200);
  ASSERT_TRUE(rotated.cookie("access_token") && rotated.cookie("refresh_token"));
  EXPECT_NE(rotated.cookie("refresh_token")->value(), first.cookie("refresh_token")->value());
  EXPECT_NE(rotated.cookie("access_token")->value(), first.cookie("access_token")->value());

  EXPECT_EQ(me("primary", "access_token=" + rotated.cookie("access_token")->value()).status, 200);
  // Rotation ends the old access token at once, although its own expiry date has not come yet.
  EXPECT_EQ(me("primary", "access_token=" + first.cookie("access_token")->value()).status, 401);

  // A refresh token works once. The second use is refused and must not hand out cookies; a refresh
  // with no cookie at all is refused the same way.
  const HttpResult reused = client_->send("POST", api("primary", "/auth/refresh"), {}, {{"Cookie", oldRefresh}});
  EXPECT_EQ(reused.status, 401);
  EXPECT_TRUE(reused.setCookies.isEmpty());
  EXPECT_EQ(client_->send("POST", api("primary", "/auth/refresh")).status, 401);

  const QByteArray newRefresh = "refresh_token=" + rotated.cookie("refresh_token")->value();
  // The refused reuse above must not have ended the rotated session: its newer refresh token still
  // works afterwards.
  EXPECT_EQ(client_->send("POST", api("primary", "/auth/refresh"), {}, {{"Cookie", newRefresh}}).status, 200);
}

TEST_F(DevServiceAuth, LogoutEndsTheSessionAndExpiresTheCookies) {
  const HttpResult session = login();
  ASSERT_EQ(session.status, 200);
  const QByteArray cookies = cookieHeader(session);
  const HttpResult logout = client_->send("POST", api("primary", "/auth/logout"), {}, {{"Cookie", cookies}});
  EXPECT_EQ(logout.status, 200);
  // Cookies are cleared by sending both again with an expiry date in the past.
  ASSERT_EQ(logout.setCookies.size(), 2);
  for (const QNetworkCookie& cookie : logout.setCookies) {
    EXPECT_LT(cookie.expirationDate(), QDateTime::currentDateTimeUtc()) << cookie.name().toStdString();
  }
  // The old values are sent again by hand, as if the client had ignored the expiry. The 401 shows
  // that the service itself ended the session.
  EXPECT_EQ(me("primary", cookies).status, 401);
  EXPECT_EQ(client_->send("POST", api("primary", "/auth/refresh"), {}, {{"Cookie", cookies}}).status, 401);
}

TEST_F(DevServiceAuth, CdnRefusesPlainAuthenticationButServesTheRest) {
  const HttpResult session = login();
  ASSERT_EQ(session.status, 200);
  // The requests carry valid credentials and live cookies, so the 405 can only come from the host
  // and the path.
  for (const char* path : {"/auth/login", "/auth/register", "/auth/refresh"}) {
    const HttpResult refused = client_->send("POST", api("cdn", path), loginBody(kDemoEmail, kDemoPassword),
                                             {{"Cookie", cookieHeader(session)}});
    EXPECT_EQ(refused.status, 405) << path;
    EXPECT_TRUE(refused.setCookies.isEmpty()) << path;
  }
  EXPECT_EQ(client_->send("GET", api("cdn", "/notifications")).status, 200);
  // The session was opened on the primary host and is accepted here on the CDN.
  EXPECT_EQ(me("cdn", cookieHeader(session)).status, 200) << "one service behind both hosts";
}

TEST_F(DevServiceAuth, SealedLoginOnTheCdnSetsASession) {
  const HttpResult result =
      sealed("cdn", sealedPayload("login", now(), randomNonce(), {{"email", kDemoEmail}, {"password", kDemoPassword}}));
  ASSERT_EQ(result.status, 200) << result.body.toStdString();
  ASSERT_TRUE(result.cookie("access_token") && result.cookie("refresh_token"));
  EXPECT_EQ(result.cookie("access_token")->path(), "/api/v1/public");
  EXPECT_EQ(me("cdn", cookieHeader(result)).json().value("email", ""), kDemoEmail);

  // The envelope is valid and its nonce is new, so this 401 is about the password; a repeated
  // nonce would be answered with 401 as well and hide that.
  const HttpResult wrong =
      sealed("cdn", sealedPayload("login", now(), randomNonce(), {{"email", kDemoEmail}, {"password", "nope-nope"}}));
  EXPECT_EQ(wrong.status, 401);
  EXPECT_TRUE(wrong.setCookies.isEmpty());
}

TEST_F(DevServiceAuth, SealedRequestsAreRefusedWhenReplayedOrStale) {
  const nlohmann::ordered_json credentials = {{"email", kDemoEmail}, {"password", kDemoPassword}};
  const nlohmann::ordered_json payload = sealedPayload("login", now(), randomNonce(), credentials);
  // Sealed once and sent twice, to repeat the request character for character.
  const std::string token = sealForService(service_->sealingPublicKey(), payload.dump());
  EXPECT_EQ(client_->send("GET", api("cdn", "/sealed/" + token)).status, 200);
  EXPECT_EQ(client_->send("GET", api("cdn", "/sealed/" + token)).status, 401) << "the same token again";
  // Same payload, hence the same nonce, in another envelope: the service has to remember the
  // number inside and not the token's text.
  EXPECT_EQ(sealed("cdn", payload).status, 401) << "a new envelope around a used number";

  // The offsets stay 60 s clear of a limit of 300 s on either side, so the moment between taking
  // the time and the service's check cannot flip a result. The exact edge is tested in
  // parts_test.cpp, where the time is passed in.
  const struct {
    std::int64_t offset;
    int status;
  } clocks[] = {{-3600, 401}, {-360, 401}, {360, 401}, {-240, 200}, {240, 200}};
  for (const auto& clock : clocks) {
    EXPECT_EQ(sealed("cdn", sealedPayload("login", now() + clock.offset, randomNonce(), credentials)).status,
              clock.status)
        << "timestamp off by " << clock.offset << " s";
  }
}

TEST_F(DevServiceAuth, SealedEnvelopesThatCannotBeTrustedAreRefused) {
  const nlohmann::ordered_json credentials = {{"email", kDemoEmail}, {"password", kDemoPassword}};
  std::string tampered = sealForService(service_->sealingPublicKey(),
                                        sealedPayload("login", now(), randomNonce(), credentials).dump());
  // Swaps the middle character for a different one that is still in the base64url alphabet, so the
  // token decodes and is refused for its content.
  tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';
  // The last three tokens are sealed correctly and fail on what is inside. They share status 400
  // with the broken envelopes, unlike the 401 for replays and wrong passwords.
  const struct {
    const char* name;
    std::string token;
    int status;
  } cases[] = {
      {"tampered", tampered, 400},
      {"not base64url", "!!!!", 400},
      {"too short", "AAAA", 400},
      {"unknown action", sealForService(service_->sealingPublicKey(),
                                        sealedPayload("delete", now(), randomNonce(), credentials).dump()),
       400},
      {"nonce not hexadecimal", sealForService(service_->sealingPublicKey(),
                                               sealedPayload("login", now(), "XYZ", credentials).dump()),
       400},
      {"not JSON", sealForService(service_->sealingPublicKey(), "login please"), 400},
  };
  for (const auto& testCase : cases) {
    const HttpResult result = client_->send("GET", api("cdn", "/sealed/" + testCase.token));
    EXPECT_EQ(result.status, testCase.status) << testCase.name;
    EXPECT_TRUE(result.setCookies.isEmpty()) << testCase.name;
  }
}

TEST_F(DevServiceAuth, SealedRefreshRotatesLikeThePlainOne) {
  const HttpResult session = login("primary");
  ASSERT_EQ(session.status, 200);
  const std::string refresh = session.cookie("refresh_token")->value().toStdString();
  // The session began with a plain sign-in on the primary host; here its refresh token travels
  // inside the sealed payload instead of a Cookie header.
  const HttpResult rotated =
      sealed("cdn", sealedPayload("refresh", now(), randomNonce(), {{"refresh_token", refresh}}));
  ASSERT_EQ(rotated.status, 200) << rotated.body.toStdString();
  ASSERT_TRUE(rotated.cookie("refresh_token"));
  EXPECT_NE(rotated.cookie("refresh_token")->value().toStdString(), refresh);
  // A fresh nonce and timestamp rule out a replay, so the refusal is due to the used refresh
  // token.
  EXPECT_EQ(sealed("cdn", sealedPayload("refresh", now(), randomNonce(), {{"refresh_token", refresh}})).status, 401);
}

TEST_F(DevServiceAuth, SealedRegistrationCreatesAnAccountThatCanSignIn) {
  // A random part keeps the address from colliding with an account that the shared service already
  // holds.
  const std::string email = "sealed-" + randomNonce().substr(0, 8) + "@orvantis.test";
  const nlohmann::ordered_json body = {{"email", email},           {"password", "long-enough-1"},
                                       {"referral_code", "FRIEND-2026"}, {"terms_accepted", true},
                                       {"privacy_acknowledged", true},   {"legal_version", "2026-09-28-draft"}};
  const HttpResult created = sealed("cdn", sealedPayload("register", now(), randomNonce(), body));
  // Integer division accepts the whole success range: 200 and 201 both give 2.
  ASSERT_EQ(created.status / 100, 2) << created.body.toStdString();
  EXPECT_EQ(created.json().value("referral_applied", false), true);
  // The fallback is the opposite of the expected value, so an answer without the member fails
  // instead of passing unnoticed; the referral check above does the same.
  EXPECT_EQ(me("cdn", cookieHeader(created)).json().value("is_email_verified", true), false);
  // The same body under a new nonce: the 409 comes from the address being taken, not from replay
  // defence.
  EXPECT_EQ(sealed("cdn", sealedPayload("register", now(), randomNonce(), body)).status, 409);
  // An account made through the sealed route signs in by the plain one on another host.
  EXPECT_EQ(client_->send("POST", api("primary", "/auth/login"), loginBody(email, "long-enough-1")).status, 200);
}

TEST_F(DevServiceAuth, RegistrationSpeaksOfTheReferralOnlyWhenACodeCameWithIt) {
  const struct {
    const char* name;
    std::optional<const char*> code;
    nlohmann::json applied;  // null: the member is absent
  } cases[] = {
      {"known code", "FRIEND-2026", true},
      {"unknown code", "NOBODY-0000", false},
      {"no code", std::nullopt, nullptr},
  };
  for (const auto& testCase : cases) {
    nlohmann::json body = {{"email", "referral-" + randomNonce().substr(0, 8) + "@orvantis.test"},
                           {"password", "long-enough-1"},
                           {"terms_accepted", true},
                           {"privacy_acknowledged", true},
                           {"legal_version", "2026-09-28-draft"}};
    // Without a code the member is left out entirely, rather than sent as null or empty text.
    if (testCase.code) body["referral_code"] = *testCase.code;
    const HttpResult created =
        client_->send("POST", api("primary", "/auth/register"), QByteArray::fromStdString(body.dump()));
    ASSERT_EQ(created.status, 201) << testCase.name << ": " << created.body.toStdString();
    const nlohmann::json answer = created.json();
    EXPECT_EQ(answer.contains("referral_applied"), !testCase.applied.is_null()) << testCase.name;
    if (!testCase.applied.is_null()) {
      EXPECT_EQ(answer["referral_applied"], testCase.applied) << testCase.name;
    }
  }
}

}  // namespace
}  // namespace orvantis::testing
