// Telemetry over HTTPS against the local service: nothing leaves without
// consent; with it, reports arrive by POST, by one GET per measurement on the
// CDN when the primary host refuses, or wait in the queue; withdrawing
// consent empties the queue on disk. What the service received never names
// the person or a server's credentials.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/core/foundation/preferences_store.h"
#include "app/core/telemetry/telemetry_keys.h"
#include "app/core/telemetry/telemetry_queue.h"
#include "app/core/telemetry/telemetry_service.h"
#include "tests/app/core/api/service_settings.h"
#include "tests/support/event_loop_waits.h"
#include "tests/tools/devservice/devservice_process.h"
#include "tests/tools/devservice/service_control.h"

namespace orvantis::telemetry {
namespace {

using orvantis::testing::DevServiceProcess;
using orvantis::testing::ServiceControl;

// Host, method and route joined into one string, the form in which the control interface counts
// requests.
constexpr char kPost[] = "primary POST /api/v1/public/telemetry";
constexpr char kCdnGet[] = "cdn GET /api/v1/public/t";

// Even positions succeed with a delay of 40 + i ms, odd ones fail with a timeout and no delay.
// Measurements(3) is therefore 40 ms, a timeout, 42 ms.
std::vector<probes::Measurement> Measurements(int count) {
  std::vector<probes::Measurement> measurements;
  for (int i = 0; i < count; ++i) {
    measurements.push_back({.node = QStringLiteral("Amsterdam"),
                            .protocol = QStringLiteral("vless"),
                            .probe = QStringLiteral("tcp"),
                            .ok = i % 2 == 0,
                            .delayMs = i % 2 == 0 ? std::optional<int>(40 + i) : std::nullopt,
                            .error = i % 2 == 0 ? std::nullopt : std::optional<QString>(QStringLiteral("timeout"))});
  }
  return measurements;
}

class TelemetryServiceTest : public ::testing::Test {
 protected:
  // One service process serves the whole suite. It must exist before a fixture object is built,
  // because the member initialisers below already dereference the pointer.
  static void SetUpTestSuite() { service_ = new DevServiceProcess(ORVANTIS_DEVSERVICE_PROGRAM); }
  static void TearDownTestSuite() { delete std::exchange(service_, nullptr); }
  void SetUp() override {
    ASSERT_TRUE(service_->ready()) << service_->errorOutput().toStdString();
    // The tests compare absolute request counts and set their own faults, so each has to begin
    // with the service reset.
    ASSERT_TRUE(control.reset());
    ASSERT_TRUE(folder.isValid());
  }
  void setFaults(const std::string& faults) {
    ASSERT_EQ(control.send("POST", "/__control/faults", faults).status, 200);
  }
  // Opens a new store on each call, so the answer comes from the file and not from what the
  // telemetry service holds in memory. An absent key reads as an empty queue.
  QStringList queueOnDisk() const { return PreferencesStore(file()).getStringList(kQueueKey).value_or(QStringList()); }
  QString file() const { return folder.filePath(QStringLiteral("preferences.json")); }

  static DevServiceProcess* service_;
  ServiceControl control{*service_};
  QTemporaryDir folder;
  PreferencesStore preferences{file()};
  // Has to stay above the telemetry member, whose hosts and TLS callback are taken from it.
  api::ApiSettings settings = testing::apiSettingsOf(*service_, std::chrono::milliseconds(3000));
  TelemetryService telemetry{preferences,
                             {.primaryBase = settings.primaryBase(),
                              .cdnBase = settings.cdnBase(),
                              .tls = [this] { return settings.tls(); },
                              .appVersion = QStringLiteral("0.1.0")}};
};

DevServiceProcess* TelemetryServiceTest::service_ = nullptr;

TEST_F(TelemetryServiceTest, WithoutConsentNothingIsSentOrQueued) {
  EXPECT_FALSE(telemetry.consentGiven());
  // Not answered and declined are separate states. Both keep telemetry off, but only the first
  // leaves the question open.
  EXPECT_FALSE(telemetry.consent().answered());
  QCoro::waitFor(telemetry.deliver(Measurements(2)));
  QCoro::waitFor(telemetry.updateNetwork());
  EXPECT_EQ(control.count(kPost), 0);
  // The network lookup is held back by consent just like the reports are.
  EXPECT_EQ(control.count("primary GET /api/v1/public/net-info"), 0);
  EXPECT_TRUE(queueOnDisk().isEmpty());

  ASSERT_TRUE(telemetry.consent().set(false));
  EXPECT_TRUE(telemetry.consent().answered()) << "declining is an answer: the question is not asked again";
  QCoro::waitFor(telemetry.deliver(Measurements(2)));
  EXPECT_EQ(control.count(kPost), 0);
}

TEST_F(TelemetryServiceTest, WithConsentAReportArrivesWithoutAnythingPersonal) {
  ASSERT_TRUE(telemetry.consent().set(true));
  // Runs before the delivery so that the lookup's request is also in the record searched below for
  // personal data.
  QCoro::waitFor(telemetry.updateNetwork());
  QCoro::waitFor(telemetry.deliver(Measurements(3)));
  // Three measurements travel in a single POST; only the CDN route splits them up.
  ASSERT_EQ(control.count(kPost), 1);
  const nlohmann::json requests = control.requests();
  nlohmann::json report;
  for (const auto& request : requests) {
    if (request.value("route", "") == "/api/v1/public/telemetry")
      report = nlohmann::json::parse(request.value("body", "{}"));
  }
  ASSERT_EQ(report["results"].size(), 3u);
  EXPECT_EQ(report["app_version"], "0.1.0");
  // Each measurement has an identifier of its own, 32 characters long, rather than one for the
  // whole report.
  EXPECT_EQ(report["results"][0]["event_id"].get<std::string>().size(), 32u);
  EXPECT_NE(report["results"][0]["event_id"], report["results"][1]["event_id"]);
  // Searches the dump of all recorded requests, not just the report's body.
  const std::string all = requests.dump();
  for (const char* personal : {"vless://", "@", "demo", "password", "cookie"}) {
    EXPECT_EQ(all.find(personal), std::string::npos) << personal;
  }
  EXPECT_TRUE(queueOnDisk().isEmpty());
}

TEST_F(TelemetryServiceTest, ARefusedPrimaryHostSendsEachMeasurementByTheCdnAndTheNextReportStartsThere) {
  ASSERT_TRUE(telemetry.consent().set(true));
  // The fault applies once, so a second POST would succeed if it were tried. That the POST count
  // stays at 1 proves that the next delivery went straight to the CDN: three GETs for the first
  // report, then a fourth.
  setFaults(R"([{"host": "primary", "route": "/api/v1/public/telemetry", "status": 503, "times": 1}])");
  QCoro::waitFor(telemetry.deliver(Measurements(3)));
  EXPECT_EQ(control.count(kCdnGet), 3);
  QCoro::waitFor(telemetry.deliver(Measurements(1)));
  EXPECT_EQ(control.count(kCdnGet), 4) << "after a delivery through the CDN the next starts there";
  EXPECT_EQ(control.count(kPost), 1) << "only the refused one";
}

TEST_F(TelemetryServiceTest, UndeliveredReportsWaitInTheQueueAndWithdrawingConsentEmptiesItOnDisk) {
  ASSERT_TRUE(telemetry.consent().set(true));
  // Without a "times" field the faults last until they are cleared, and with both hosts refusing,
  // the queue is the only place left for a report.
  setFaults(R"([{"host": "primary", "route": "/api/v1/public/telemetry", "status": 503},
                {"host": "cdn", "route": "/api/v1/public/t", "status": 503}])");
  for (int i = 0; i < 3; ++i) QCoro::waitFor(telemetry.deliver(Measurements(2)));
  // The queue holds one entry per report, not per measurement: three deliveries of two
  // measurements make three entries.
  EXPECT_EQ(queueOnDisk().size(), 3);

  ASSERT_TRUE(control.clearFaults());
  QCoro::waitFor(telemetry.deliverQueued());
  EXPECT_TRUE(queueOnDisk().isEmpty());
  const nlohmann::json requests = control.requests();
  int deferred = 0;
  for (const auto& request : requests) {
    // The refused first attempts are in the record too. Skipping statuses of 300 and above leaves
    // the POSTs that were accepted, which here are the queued reports sent again.
    if (request.value("route", "") != "/api/v1/public/telemetry" || request.value("status", 0) >= 300) continue;
    if (nlohmann::json::parse(request.value("body", "{}")).value("deferred", false)) ++deferred;
  }
  EXPECT_EQ(deferred, 3) << "each queued report says it was deferred";

  // Puts a new report in the queue, so that its emptiness after the withdrawal can only come from
  // the withdrawal.
  setFaults(R"([{"host": "primary", "route": "/api/v1/public/telemetry", "status": 503},
                {"host": "cdn", "route": "/api/v1/public/t", "status": 503}])");
  QCoro::waitFor(telemetry.deliver(Measurements(2)));
  ASSERT_EQ(queueOnDisk().size(), 1);
  ASSERT_TRUE(telemetry.consent().set(false));
  // Checked without waiting for a task: the file is already empty when set(false) returns.
  EXPECT_TRUE(queueOnDisk().isEmpty());
  // Both hosts still refuse, so a delivery that ignored the withdrawal would show up in the queue.
  QCoro::waitFor(telemetry.deliver(Measurements(2)));
  EXPECT_TRUE(queueOnDisk().isEmpty()) << "nothing is queued after a withdrawal";
}

TEST_F(TelemetryServiceTest, TheQueueKeepsTheFortyNewest) {
  ASSERT_TRUE(telemetry.consent().set(true));
  QStringList queue;
  // Fills the queue exactly to its limit with entries numbered from 0. One more report must push
  // out number 0 and leave number 1 in front, with the size unchanged.
  for (int i = 0; i < kQueueLimit; ++i) queue.append(QStringLiteral(R"({"n": %1, "results": []})").arg(i));
  ASSERT_TRUE(preferences.setStringList(kQueueKey, queue));
  setFaults(R"([{"host": "primary", "route": "/api/v1/public/telemetry", "status": 503},
                {"host": "cdn", "route": "/api/v1/public/t", "status": 503}])");
  QCoro::waitFor(telemetry.deliver(Measurements(1)));
  const QStringList kept = queueOnDisk();
  ASSERT_EQ(kept.size(), kQueueLimit);
  // The comma in the pattern matters: without it the text would also match entry 10 and its
  // neighbours.
  EXPECT_TRUE(kept.front().contains(QStringLiteral(R"("n": 1,)"))) << "the oldest went: " << kept.front().toStdString();
}

// The published stability does not depend on consent, is kept for a day, and
// a failed fetch is not repeated at every server choice.
TEST_F(TelemetryServiceTest, ThePublishedStabilityIsFetchedOnceAndAFailureWaitsBeforeTheNextTry) {
  constexpr char kStability[] = "primary GET /api/v1/public/telemetry/stability";
  QCoro::waitFor(telemetry.updateStability());
  ASSERT_EQ(control.count(kStability), 1);
  EXPECT_FALSE(telemetry.remoteStability().empty());
  // The table is also written to the preferences, not just held in memory.
  EXPECT_FALSE(preferences.getString(kStabilityKey).value_or(QString()).isEmpty());
  telemetry.remoteStability();
  EXPECT_EQ(control.count(kStability), 1) << "a fresh table is not fetched again";

  ASSERT_TRUE(preferences.remove(kStabilityKey));
  // The fault names no host, so it hits both. One update then costs one request to the primary
  // host, raising its count from 1 to 2, and one to the CDN.
  setFaults(R"([{"route": "/api/v1/public/telemetry/stability", "status": 503}])");
  QCoro::waitFor(telemetry.updateStability());
  EXPECT_EQ(control.count(kStability), 2) << "the primary host, then the CDN";
  EXPECT_EQ(control.count("cdn GET /api/v1/public/telemetry/stability"), 1);
  for (int i = 0; i < 3; ++i) telemetry.remoteStability();
  // Lets the event loop run, so that a fetch started by one of the reads above would reach the
  // service and be counted.
  orvantis::testing::spin(std::chrono::milliseconds(300));
  EXPECT_EQ(control.count(kStability), 2) << "no new fetch within the pause after a failure";
}

TEST_F(TelemetryServiceTest, AChangeInterruptedBetweenItsStepsKeepsTelemetryOffAndAsksAgain) {
  // Builds the half-finished state by hand: the choice is already stored as true, while the
  // version is still 0 and the clean-up mark is set. The stored choice alone must not count as
  // consent.
  ASSERT_TRUE(preferences.setInt(kConsentVersionKey, 0));
  ASSERT_TRUE(preferences.setInt(kCleanupKey, 2));
  ASSERT_TRUE(preferences.setBool(kConsentKey, true));
  // A new object on the same store stands for the next start of the app after the interruption.
  TelemetryConsent consent(preferences);
  EXPECT_FALSE(consent.answered()) << "the consent page appears again";
  EXPECT_FALSE(consent.granted());
  EXPECT_TRUE(consent.saveFailed());
  // The interrupted choice is still known, although it is not in force until it is set again.
  EXPECT_EQ(consent.pendingChoice(), true);
  ASSERT_TRUE(consent.set(true));
  EXPECT_TRUE(consent.granted());
  EXPECT_TRUE(consent.answered());
}

}  // namespace
}  // namespace orvantis::telemetry
