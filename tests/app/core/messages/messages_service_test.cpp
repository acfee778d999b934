// The service's notices over the real API client against the local service
// on loopback: shown, closed, still closed when the program starts again,
// and a button only for a link to the service's own pages.

#include <gtest/gtest.h>

#include "app/core/messages/messages_controller.h"
#include "tests/app/core/account/account_fixture.h"
#include "tests/support/event_loop_waits.h"

namespace orvantis::testing {
namespace {

constexpr char kNotices[] = "primary GET /api/v1/public/notifications";

class MessagesServiceTest : public AccountTest {
 protected:
  // The program's messages on `run`, after the fetch it makes at creation.
  std::unique_ptr<messages::MessagesController> messagesOf(AccountRun& run) {
    const int before = count(kNotices);
    auto controller =
        std::make_unique<messages::MessagesController>([&run] { return run.api.notices(); }, run.preferences, hosts());
    EXPECT_TRUE(spinUntil([&] { return count(kNotices) > before; }, std::chrono::seconds(10)));
    spin(std::chrono::milliseconds(200));  // the answer is read after the service logged the request
    return controller;
  }
};

TEST_F(MessagesServiceTest, TheServicesNoticeIsShownAndStaysClosedAfterARestart) {
  auto controller = messagesOf(start());
  ASSERT_EQ(controller->shown().size(), 1u);
  EXPECT_EQ(controller->shown()[0].title, QStringLiteral("Local service"));
  EXPECT_FALSE(controller->actionShown(controller->shown()[0])) << "it has no button";
  controller->close(controller->shown()[0].id);
  EXPECT_TRUE(controller->shown().empty());

  controller.reset();
  stop();
  controller = messagesOf(start());
  EXPECT_TRUE(controller->shown().empty());
}

TEST_F(MessagesServiceTest, OnlyALinkToTheServicesPagesGetsAButton) {
  const std::string site = hosts().siteDomain.toStdString();
  const std::string notices =
      R"({\"soobshcheniya\": [)"
      R"({\"id\": 5, \"importance\": \"warn\", \"title\": \"Maintenance\", \"body\": \"Tonight\", )"
      R"(\"action_label\": \"Details\", \"action_url\": \"https://)" +
      site +
      R"(/maintenance\"}, )"
      R"({\"id\": 6, \"title\": \"Offer\", \"body\": \"Elsewhere\", \"action_label\": \"Open\", )"
      R"(\"action_url\": \"https://evil.example/offer\"}, )"
      R"({\"id\": 7, \"body\": \"no title\"}]})";
  setFaults(R"([{"host": "primary", "route": "/api/v1/public/notifications", "status": 200, "body": ")" + notices +
            R"("}])");
  auto controller = messagesOf(start());
  ASSERT_EQ(controller->shown().size(), 2u) << "the notice without a title is skipped";
  EXPECT_TRUE(controller->actionShown(controller->shown()[0]));
  EXPECT_FALSE(controller->actionShown(controller->shown()[1]));
}

}  // namespace
}  // namespace orvantis::testing
