/*
 * Runs one service process for a whole suite and gives each test a clean state: SetUp resets the
 * service before newApi builds a client on empty cookies, and TearDown removes the faults a test
 * has set. The helpers reach the same process through its control host or, for a sign-in outside
 * the client, directly over HTTP.
 */
#include "tests/app/core/api/api_service_fixture.h"

#include <nlohmann/json.hpp>

namespace orvantis::testing {

DevServiceProcess* ApiServiceTest::service_ = nullptr;

void ApiServiceTest::SetUpTestSuite() { service_ = new DevServiceProcess(ORVANTIS_DEVSERVICE_PROGRAM); }

// The pointer is cleared before the process object is destroyed, so it is not left dangling
// between suites.
void ApiServiceTest::TearDownTestSuite() { delete std::exchange(service_, nullptr); }

void ApiServiceTest::SetUp() {
  ASSERT_TRUE(service_->ready()) << service_->errorOutput().toStdString();
  ASSERT_TRUE(ServiceControl(*service_).reset());
  newApi();
}

void ApiServiceTest::TearDown() { ServiceControl(*service_).clearFaults(); }

api::ApiSettings ApiServiceTest::settings(std::chrono::milliseconds timeout) const {
  return apiSettingsOf(*service_, timeout);
}

api::OrvantisApi& ApiServiceTest::newApi(std::chrono::milliseconds timeout) {
  // The old client goes first because it was built on *cookies_, which the next line replaces.
  api_.reset();
  cookies_ = std::make_unique<MemorySessionCookies>();
  // The clock reads now_ at each call, so a test can move time after the client exists.
  api_ = std::make_unique<api::OrvantisApi>(settings(timeout), *cookies_, [this] { return now_; });
  return *api_;
}

void ApiServiceTest::setFaults(const std::string& faults) {
  const HttpResult result = ServiceControl(*service_).send("POST", "/__control/faults", faults);
  ASSERT_EQ(result.status, 200) << result.body.toStdString();
}

std::vector<std::string> ApiServiceTest::journal() { return ServiceControl(*service_).journal(); }

int ApiServiceTest::count(const std::string& entry) { return ServiceControl(*service_).count(entry); }

QUrl ApiServiceTest::apiUrl(const char* host, const std::string& path) const {
  return QUrl(QString::fromStdString(service_->base(host) + kApiPath + path));
}

HttpResult ApiServiceTest::signInDirectly(const char* host) {
  TrustedClient client(service_->caPath());
  const std::string body = nlohmann::json{{"email", kDemoEmail}, {"password", kDemoPassword}}.dump();
  return client.send("POST", apiUrl(host, "/auth/login").toString().toStdString(), QByteArray::fromStdString(body));
}

}  // namespace orvantis::testing
