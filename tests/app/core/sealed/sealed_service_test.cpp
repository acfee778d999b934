// Sealed requests against the real local service over HTTPS, trusting only
// its CA: sign-in and refresh through the CDN's /sealed/ route, and the
// service's refusal of a token it has already seen.

#include <gtest/gtest.h>

#include <memory>

#include "app/core/sealed/sealed_request.h"
#include "tests/tools/devservice/devservice_process.h"
#include "tests/tools/devservice/trusted_client.h"

namespace orvantis::sealed {
namespace {

using orvantis::testing::DevServiceProcess;
using orvantis::testing::HttpResult;
using orvantis::testing::TrustedClient;
using nlohmann::ordered_json;

constexpr const char* kDemoEmail = "demo@orvantis.test";
constexpr const char* kDemoPassword = "orvantis-demo-1";

ordered_json loginBody(const std::string& password) { return {{"email", kDemoEmail}, {"password", password}}; }

class SealedService : public ::testing::Test {
 protected:
  void start(const QStringList& extraArguments = {}) {
    service_ = std::make_unique<DevServiceProcess>(ORVANTIS_DEVSERVICE_PROGRAM, extraArguments);
    ASSERT_TRUE(service_->ready()) << service_->errorOutput().toStdString();
    client_ = std::make_unique<TrustedClient>(service_->caPath());
  }

  HttpResult sendSealed(const std::string& token) {
    return client_->send("GET", service_->base("cdn") + "/api/v1/public/sealed/" + token);
  }

  HttpResult me(const HttpResult& session) {
    const QNetworkCookie* access = session.cookie("access_token");
    if (access == nullptr) return {};
    return client_->send("GET", service_->base("cdn") + "/api/v1/public/auth/me", {},
                         {{"Cookie", "access_token=" + access->value()}});
  }

  std::unique_ptr<DevServiceProcess> service_;
  std::unique_ptr<TrustedClient> client_;
};

TEST_F(SealedService, SealedLoginOnTheCdnSignsInOnlyWithTheRightPassword) {
  start();
  const struct {
    std::string password;
    int status;
  } cases[] = {{kDemoPassword, 200}, {"orvantis-demo-2", 401}};
  for (const auto& testCase : cases) {
    const HttpResult answer =
        sendSealed(SealedRequest::sealTo(service_->sealingPublicKey(), "login", loginBody(testCase.password)));
    ASSERT_EQ(answer.status, testCase.status) << testCase.password << ": " << answer.body.toStdString();
    if (testCase.status == 200) {
      const HttpResult user = me(answer);
      EXPECT_EQ(user.status, 200);
      EXPECT_EQ(user.json().value("email", ""), kDemoEmail);
    } else {
      EXPECT_TRUE(answer.setCookies.isEmpty());
    }
  }
}

TEST_F(SealedService, AReplayedTokenIsRefused) {
  start();
  const std::string token = SealedRequest::sealTo(service_->sealingPublicKey(), "login", loginBody(kDemoPassword));
  ASSERT_EQ(sendSealed(token).status, 200);

  const HttpResult replay = sendSealed(token);
  EXPECT_EQ(replay.status, 401);
  EXPECT_TRUE(replay.setCookies.isEmpty());
}

TEST_F(SealedService, ATokenForAnotherServiceKeyIsNotOpened) {
  start();
  // A valid key of another service: the envelope is well formed but unreadable here.
  const std::string otherKey = "3p7bfXt9wbTTW2HC7OQ1Nz-DQ8hbeGdNrfx-FG-IK08";
  EXPECT_EQ(sendSealed(SealedRequest::sealTo(otherKey, "login", loginBody(kDemoPassword))).status, 400);
}

#ifdef ORVANTIS_DEV_SERVICE_STATE_DIR
// The key compiled into the dev build is the one the local service uses when
// started on the dev state folder: seal and refresh work without being given a key.
TEST_F(SealedService, TheBuiltInKeySignsInAndRefreshesAgainstTheDevStateFolder) {
  start({"--state-dir", ORVANTIS_DEV_SERVICE_STATE_DIR});
  const HttpResult session = sendSealed(SealedRequest::seal("login", loginBody(kDemoPassword)));
  ASSERT_EQ(session.status, 200) << session.body.toStdString();
  const QNetworkCookie* refreshCookie = session.cookie("refresh_token");
  ASSERT_NE(refreshCookie, nullptr);

  const HttpResult rotated = sendSealed(SealedRequest::refresh(refreshCookie->value().toStdString()));
  ASSERT_EQ(rotated.status, 200) << rotated.body.toStdString();
  ASSERT_NE(rotated.cookie("refresh_token"), nullptr);
  EXPECT_NE(rotated.cookie("refresh_token")->value(), refreshCookie->value());
  EXPECT_EQ(me(rotated).status, 200);
}
#endif

}  // namespace
}  // namespace orvantis::sealed
