// The notices a person sees: the service's list without the closed ones,
// closings kept across starts (the 500 largest ids), a failed fetch keeping
// what is shown, and the button only for a link to the service's own pages.

#include "app/core/messages/messages_controller.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <QCoroTask>

#include <stdexcept>

#include "tests/support/event_loop_waits.h"

namespace orvantis::messages {
namespace {

using orvantis::testing::spinUntil;

const ServiceHosts kHosts{.cdn = "cdn.orvantis.example", .siteDomain = "orvantis.example"};

api::Notice Notice(std::int64_t id, api::NoticeImportance importance = api::NoticeImportance::info) {
  return {
      .id = id, .importance = importance, .title = QStringLiteral("Title %1").arg(id), .body = QStringLiteral("Body")};
}

std::vector<std::int64_t> IdsOf(const std::vector<api::Notice>& notices) {
  std::vector<std::int64_t> ids;
  for (const api::Notice& notice : notices) ids.push_back(notice.id);
  return ids;
}

class MessagesControllerTest : public ::testing::Test {
 protected:
  // A controller after the fetch it makes at creation; a start of the
  // program reads the same preferences file.
  std::unique_ptr<MessagesController> started() {
    preferences = std::make_unique<PreferencesStore>(folder.filePath(QStringLiteral("preferences.json")));
    const int before = fetches;
    auto controller = std::make_unique<MessagesController>(
        [this]() -> QCoro::Task<std::vector<api::Notice>> {
          ++fetches;
          if (failing) throw std::runtime_error("no route to the service");
          // A copy: this QCoro's return_value moves from any lvalue it is given.
          std::vector<api::Notice> answer = published;
          co_return answer;
        },
        *preferences, kHosts);
    EXPECT_TRUE(spinUntil([&] { return fetches > before; }));
    return controller;
  }

  QTemporaryDir folder;
  std::unique_ptr<PreferencesStore> preferences;
  std::vector<api::Notice> published{Notice(3, api::NoticeImportance::danger), Notice(7), Notice(9)};
  bool failing = false;
  int fetches = 0;
};

TEST_F(MessagesControllerTest, AClosedNoticeStaysClosedAfterARestart) {
  auto controller = started();
  ASSERT_EQ(IdsOf(controller->shown()), (std::vector<std::int64_t>{3, 7, 9}));
  controller->close(3);
  EXPECT_EQ(IdsOf(controller->shown()), (std::vector<std::int64_t>{7, 9}));

  controller.reset();
  controller = started();
  EXPECT_EQ(IdsOf(controller->shown()), (std::vector<std::int64_t>{7, 9}));
}

TEST_F(MessagesControllerTest, AFailedFetchKeepsWhatIsShown) {
  auto controller = started();
  failing = true;
  QCoro::waitFor(controller->refresh());
  EXPECT_EQ(IdsOf(controller->shown()), (std::vector<std::int64_t>{3, 7, 9}));
  failing = false;
  published = {Notice(11)};
  QCoro::waitFor(controller->refresh());
  EXPECT_EQ(IdsOf(controller->shown()), (std::vector<std::int64_t>{11}));
}

TEST_F(MessagesControllerTest, OnlyTheFiveHundredLargestClosedIdsAreKept) {
  auto controller = started();
  for (std::int64_t id = 1; id <= 501; ++id) controller->close(id);
  const QStringList kept = preferences->getStringList(QString::fromLatin1(kClosedKey)).value_or(QStringList());
  ASSERT_EQ(kept.size(), 500);
  EXPECT_FALSE(kept.contains(QStringLiteral("1"))) << "the oldest closing goes first";
  EXPECT_TRUE(kept.contains(QStringLiteral("501")));
}

TEST_F(MessagesControllerTest, UnreadableClosedIdsAreIgnored) {
  preferences = std::make_unique<PreferencesStore>(folder.filePath(QStringLiteral("preferences.json")));
  preferences->setStringList(QString::fromLatin1(kClosedKey), {QStringLiteral("seven"), QStringLiteral("9")});
  preferences.reset();
  auto controller = started();
  EXPECT_EQ(IdsOf(controller->shown()), (std::vector<std::int64_t>{3, 7}));
}

TEST_F(MessagesControllerTest, TheButtonNeedsALabelAndALinkToTheServicesPages) {
  auto controller = started();
  const struct {
    std::optional<QString> label;
    std::optional<QString> link;
    bool shown;
  } cases[] = {
      {QStringLiteral("Read more"), QStringLiteral("https://orvantis.example/maintenance"), true},
      {QStringLiteral("Read more"), QStringLiteral("https://cdn.orvantis.example/notes/42?lang=en"), true},
      {QStringLiteral("Read more"), QStringLiteral("http://orvantis.example/maintenance"), false},
      {QStringLiteral("Read more"), QStringLiteral("https://evil.example/maintenance"), false},
      {QStringLiteral("Read more"), std::nullopt, false},
      {QString(), QStringLiteral("https://orvantis.example/maintenance"), false},
      {std::nullopt, QStringLiteral("https://orvantis.example/maintenance"), false},
  };
  for (const auto& c : cases) {
    api::Notice notice = Notice(1);
    notice.actionLabel = c.label;
    notice.actionUrl = c.link;
    EXPECT_EQ(controller->actionShown(notice), c.shown) << c.link.value_or(QStringLiteral("<none>")).toStdString();
  }
}

}  // namespace
}  // namespace orvantis::messages
