// What the status card and the status screen say, in both languages.

#include <gtest/gtest.h>

#include "app/features/home/status_texts.h"
#include "tests/support/languages.h"

namespace orvantis::home {
namespace {

using service_status::Component;
using service_status::Overall;
using service_status::ServiceStatus;

Component up(const char* name) { return {.name = name, .up = true, .seconds = 100}; }
// The English name is optional. Without one the plain name is shown in English too, as "API" is in
// the outage case below.
Component down(const char* name, qint64 seconds, const char* english = nullptr) {
  return {.name = name,
          .englishName = english ? std::optional<QString>(QString::fromUtf8(english)) : std::nullopt,
          .up = false,
          .seconds = seconds};
}

// Seconds are cut down to whole minutes, but never below one: 0 and 30 give 1 min, and 119 is
// still 1 min. From 3600 seconds on the text counts hours, so 3599 is 59 min and 3600 is 1 h.
TEST(StatusTextsTest, DurationsTurnIntoHoursAfterFiftyNineMinutes) {
  const std::pair<qint64, const char*> cases[] = {{0, "1 min"},     {30, "1 min"}, {119, "1 min"},
                                                  {3599, "59 min"}, {3600, "1 h"}, {7200, "2 h"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(durationText(seconds, en), QString::fromLatin1(text));
  EXPECT_EQ(durationText(7200, ru), QStringLiteral("2 ч"));
  EXPECT_EQ(durationText(60, ru), QStringLiteral("1 мин"));
}

// A component that is down comes before a broken route, and a broken route comes before the good
// news that all is up.
TEST(StatusTextsTest, TheCardTellsTheWorstThingFirst) {
  struct Case {
    const char* what;
    std::optional<ServiceStatus> status;
    bool highlight;
    bool russian;
    StatusDot dot;
    QString title;
    QString line;
  };
  // The overall value contradicts the components on purpose: the card must go by the components
  // and report success.
  const ServiceStatus allUp{Overall::outage, {up("API"), up("Узлы")}};
  // Three of four are down. The first one listed gives the title and the duration, 7200 seconds
  // being 2 h, and the remaining two are only counted.
  const ServiceStatus threeDown{Overall::partial,
                                {up("API"), down("Узлы", 7200, "Nodes"), down("Оплата", 60), down("Бот", 60)}};
  // With a component down, the overall value sets the dot: danger for an outage, warning for a
  // partial one.
  const ServiceStatus outage{Overall::outage, {down("API", 30)}};
  // The highlight flag stands for a route that does not respond. It changes the card only when all
  // components are up; an outage or an unknown status keeps its own title.
  const Case cases[] = {
      {"all up, whatever the overall says", allUp, false, false, StatusDot::success, "Service is up", ""},
      {"all up, Russian", allUp, false, true, StatusDot::success, "Сервис работает", ""},
      {"three down", threeDown, false, false, StatusDot::warning, "Nodes", "not responding for 2 h, and 2 more"},
      {"three down, Russian", threeDown, false, true, StatusDot::warning, "Узлы", "не отвечает 2 ч, и ещё 2"},
      {"an outage", outage, true, false, StatusDot::danger, "API", "not responding for 1 min"},
      {"the route broken", allUp, true, false, StatusDot::warning, "The selected route is not responding",
       "The service is available, but this path failed on your network"},
      {"unknown", ServiceStatus{}, true, true, StatusDot::neutral, "Состояние неизвестно", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StatusCardTexts texts = statusCardTexts(c.status, c.highlight, textsIn(c.russian));
    EXPECT_TRUE(texts.visible);
    EXPECT_EQ(texts.caption, c.russian ? QStringLiteral("Состояние") : QStringLiteral("Status"));
    EXPECT_EQ(texts.dot, c.dot);
    EXPECT_EQ(texts.title, c.title);
    EXPECT_EQ(texts.line, c.line);
  }
  // No status at all hides the card even with the highlight set, unlike the empty status above,
  // which shows as unknown.
  EXPECT_FALSE(statusCardTexts(std::nullopt, true, en).visible) << "nothing before the first fetch";
}

TEST(StatusTextsTest, TheScreenListsEveryComponentAndTheAgeOfTheFetch) {
  ServiceStatus status{Overall::partial, {up("API"), down("Узлы", 7200, "Nodes")}};
  // The time is taken once and passed in, so the age is exactly 5 minutes however long the test
  // takes.
  const QDateTime now = QDateTime::currentDateTime();
  status.fetchedAt = now.addSecs(-5 * 60);
  const StatusPageTexts english = statusPageTexts(status, now, en);
  ASSERT_EQ(english.rows.size(), 2u);
  EXPECT_EQ(english.rows[0].state, QStringLiteral("up"));
  EXPECT_EQ(english.rows[1].name, QStringLiteral("Nodes"));
  EXPECT_EQ(english.rows[1].state, QStringLiteral("not responding for 2 h"));
  EXPECT_EQ(english.updated, QStringLiteral("updated 5 min ago"));
  // The age turns from minutes into hours just as the durations do.
  status.fetchedAt = now.addSecs(-2 * 3600);
  EXPECT_EQ(statusPageTexts(status, now, ru).updated, QStringLiteral("обновлено 2 ч назад"));
  // Without a status the page has no rows and explains in a sentence why it is empty.
  const StatusPageTexts none = statusPageTexts(std::nullopt, now, en);
  EXPECT_TRUE(none.rows.empty());
  EXPECT_EQ(none.empty, QStringLiteral("No status yet. It will appear as soon as the app can fetch it."));
}

}  // namespace
}  // namespace orvantis::home
