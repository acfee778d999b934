// The status document read as the card needs it, and the controller that
// fetches it from the service over HTTPS, the CDN standing in.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/core/network/own_requests.h"
#include "app/core/service_status/status_controller.h"
#include "tests/app/core/api/settle.h"
#include "tests/support/event_loop_waits.h"
#include "tests/tools/devservice/devservice_process.h"
#include "tests/tools/devservice/service_control.h"

namespace orvantis::service_status {
namespace {

// Of the five list items, two survive. The third has no klyuch, the fourth has a number for imya,
// and the fifth is a plain string. Each bad item is dropped alone without failing the document,
// and the survivors keep their order.
TEST(ServiceStatusTest, ValidComponentsAreKeptAndTheRestSkipped) {
  const auto status = ServiceStatus::parse(R"({"obshchee": "chastichno", "sluzhby": [
      {"klyuch": "api", "imya": "API", "sostoyanie": "up", "sekund": 86400.9},
      {"klyuch": "nodes", "imya": "Узлы", "imya_en": "Nodes", "sostoyanie": "slow"},
      {"imya": "no key", "sostoyanie": "up"},
      {"klyuch": "x", "imya": 5, "sostoyanie": "up"},
      "not an object"]})");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->overall, Overall::partial);
  ASSERT_EQ(status->components.size(), 2u);
  // The input says 86400.9 seconds and the component holds 86400, so the fraction is cut off.
  EXPECT_EQ(status->components[0], (Component{.name = "API", .up = true, .seconds = 86400}));
  EXPECT_EQ(status->components[1].name, QStringLiteral("Узлы"));
  EXPECT_EQ(status->components[1].englishName, QStringLiteral("Nodes"));
  EXPECT_FALSE(status->components[1].up) << "any state but \"up\" is down";
  // Only the "slow" item is down, so down() has to leave out the "up" one.
  EXPECT_EQ(status->down().size(), 1u);
}

TEST(ServiceStatusTest, DocumentsOfOtherShapes) {
  EXPECT_FALSE(ServiceStatus::parse("not json"));
  EXPECT_FALSE(ServiceStatus::parse("[1, 2]"));
  // This document has no components, while the next one has a valid component and the word "fine".
  // There the unknown state comes from the word, not from an empty list.
  const auto empty = ServiceStatus::parse(R"({"obshchee": "beda", "sluzhby": []})");
  ASSERT_TRUE(empty) << "an empty list is still a status";
  EXPECT_EQ(empty->overall, Overall::unknown);
  EXPECT_EQ(ServiceStatus::parse(R"({"obshchee": "fine", "sluzhby": [{"klyuch": "a", "imya": "A",
      "sostoyanie": "up"}]})")
                ->overall,
            Overall::unknown);
  // obshchee is absent here, and the document still parses.
  const auto blank = ServiceStatus::parse(R"({"sluzhby": [{"klyuch": "a", "imya": "Узлы", "imya_en": "",
      "sostoyanie": "up"}]})");
  EXPECT_EQ(blank->components[0].englishName, std::nullopt) << "an empty English name is no name";
}

class StatusControllerTest : public ::testing::Test {
 protected:
  // One service process serves the whole suite, so its counters and faults outlive a single test,
  // and SetUp has to reset them.
  static void SetUpTestSuite() { service_ = new testing::DevServiceProcess(ORVANTIS_DEVSERVICE_PROGRAM); }
  // The pointer is set to null before the process object is deleted, so service_ never points at a
  // destroyed object.
  static void TearDownTestSuite() { delete std::exchange(service_, nullptr); }
  void SetUp() override {
    ASSERT_TRUE(service_->ready());
    control_ = std::make_unique<testing::ServiceControl>(*service_);
    ASSERT_TRUE(control_->reset());
  }

  // A controller after the fetch it makes at creation.
  std::unique_ptr<StatusController> fetched() {
    const ServiceHosts hosts{.primary = QString::fromStdString(service_->startLine().value("primary", "")),
                             .cdn = QString::fromStdString(service_->startLine().value("cdn", ""))};
    // The CA path is captured by value because the controller may call this function after
    // fetched() has returned, for example on a later refresh().
    auto controller = std::make_unique<StatusController>(
        hosts, [ca = QString::fromStdString(service_->caPath())] { return network::tlsTrusting(ca); });
    // This runs the event loop for up to 20 seconds. EXPECT is used because ASSERT cannot appear
    // in a function that returns a value, so a controller without a status is still returned after
    // a timeout.
    EXPECT_TRUE(testing::spinUntil([&] { return controller->status().has_value(); }, std::chrono::seconds(20)));
    return controller;
  }

  // Faults must be set before fetched(), since the controller makes its first request when it is
  // created.
  void setFaults(const std::string& faults) {
    ASSERT_EQ(control_->send("POST", "/__control/faults", faults).status, 200);
  }

  static testing::DevServiceProcess* service_;
  std::unique_ptr<testing::ServiceControl> control_;
};

testing::DevServiceProcess* StatusControllerTest::service_ = nullptr;

TEST_F(StatusControllerTest, ThePrimaryHostsStatusIsTakenAndStamped) {
  const auto controller = fetched();
  ASSERT_TRUE(controller->status());
  EXPECT_EQ(controller->status()->overall, Overall::allGood);
  EXPECT_EQ(controller->status()->components.size(), 2u);
  EXPECT_TRUE(controller->status()->fetchedAt.isValid());
  EXPECT_EQ(control_->count("cdn GET /status.json"), 0);
}

TEST_F(StatusControllerTest, TheCdnStandsInForGarbageOrSilenceButNotForAnEmptyList) {
  // The primary answers 200 with a body that does not parse, so a good status code alone is not
  // enough. The fault names only the primary, and the allGood below therefore comes from the CDN.
  setFaults(R"([{"host": "primary", "route": "/status.json", "status": 200, "body": "<html>"}])");
  EXPECT_EQ(fetched()->status()->overall, Overall::allGood);
  EXPECT_GE(control_->count("cdn GET /status.json"), 1);

  // The reset also clears the request counts, without which the CDN request from the first half
  // would spoil the zero expected below.
  ASSERT_TRUE(control_->reset());
  setFaults(R"([{"host": "primary", "route": "/status.json", "status": 200, "body": "{\"sluzhby\": []}"}])");
  EXPECT_EQ(fetched()->status()->overall, Overall::unknown);
  EXPECT_EQ(control_->count("cdn GET /status.json"), 0) << "an empty list is an answer";
}

TEST_F(StatusControllerTest, WhenBothHostsFailTheLastGoodStatusStays) {
  const auto controller = fetched();
  ASSERT_TRUE(controller->status());
  // The fault names no host, so it applies to the primary and the CDN alike.
  setFaults(R"([{"route": "/status.json", "status": 503, "body": "{}"}])");
  // The spy is attached after the first fetch, so it sees only signals from the refresh.
  QSignalSpy changes(controller.get(), &StatusController::changed);
  testing::settle(controller->refresh());
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(control_->count("cdn GET /status.json"), 1) << "both were asked";
  EXPECT_EQ(controller->status()->overall, Overall::allGood);
}

}  // namespace
}  // namespace orvantis::service_status
