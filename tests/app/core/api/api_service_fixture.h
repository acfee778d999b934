#pragma once
// One local service per test suite, a fresh API client with in-memory
// session cookies and a hand-driven clock per test, and the service's
// control host for faults and its request journal.

#include <gtest/gtest.h>

#include <QCoroTask>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/api/api_error.h"
#include "app/core/api/orvantis_api.h"
#include "app/core/service_answers/answer_format_error.h"
#include "tests/app/core/api/memory_session_cookies.h"
#include "tests/app/core/api/service_settings.h"
#include "tests/app/core/api/settle.h"
#include "tests/tools/devservice/devservice_process.h"
#include "tests/tools/devservice/service_control.h"
#include "tests/tools/devservice/trusted_client.h"

namespace orvantis::testing {

inline constexpr const char* kDemoEmail = "demo@orvantis.test";
inline constexpr const char* kDemoPassword = "orvantis-demo-1";
inline constexpr const char* kApiPath = "/api/v1/public";

class ApiServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The service's settings with the given receive and connect time-out.
  api::ApiSettings settings(std::chrono::milliseconds timeout = std::chrono::milliseconds(15000)) const;
  // A new client (replacing the test's one) on fresh cookies.
  api::OrvantisApi& newApi(std::chrono::milliseconds timeout = std::chrono::milliseconds(15000));

  // Replaces the service's fault list with this JSON text.
  void setFaults(const std::string& faults);
  // "host METHOD route" of every request the service saw, oldest first.
  std::vector<std::string> journal();
  int count(const std::string& entry);

  // The full URL of `path` under the API base of "primary" or "cdn".
  QUrl apiUrl(const char* host, const std::string& path = "/auth/me") const;
  // What a person signed in elsewhere would hold: the demo session's cookies.
  HttpResult signInDirectly(const char* host = "primary");

  static DevServiceProcess* service_;
  std::unique_ptr<MemorySessionCookies> cookies_;
  std::unique_ptr<api::OrvantisApi> api_;
  std::chrono::milliseconds now_{0};
};

// The failure a task ends with, when it is the client's own.
template <typename T>
std::optional<api::OrvantisApiException> apiFailure(QCoro::Task<T> task) {
  try {
    settle(std::move(task));
  } catch (const api::OrvantisApiException& failure) {
    return failure;
  }
  return std::nullopt;
}

// The message of the format error a task ends with; empty when none.
template <typename T>
std::string formatFailure(QCoro::Task<T> task) {
  try {
    settle(std::move(task));
  } catch (const answers::AnswerFormatError& failure) {
    return failure.what();
  }
  return {};
}

}  // namespace orvantis::testing
