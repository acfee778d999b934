// Every headline, sub-line and button the home screen can show, in both
// languages, from the connection snapshot alone.

#include <gtest/gtest.h>

#include "app/features/home/home_texts.h"
#include "tests/support/languages.h"

namespace orvantis::home {
namespace {

using vpn::VpnError;
using vpn::VpnSnapshot;
using vpn::VpnState;

// A connected snapshot; duration is in seconds, and stalled marks an open tunnel through which
// nothing passes. Tests set further fields on the copy they get.
VpnSnapshot on(std::int64_t duration, bool stalled = false) {
  VpnSnapshot s;
  s.state = VpnState::on;
  s.duration = duration;
  s.trafficStalled = stalled;
  return s;
}

// Runs each snapshot through homeTexts in both languages. The three flags at the end of a row do
// not depend on the language, so they are given once.
TEST(HomeTextsTest, EachSnapshotHasItsHeadlineSubLineAndButton) {
  struct Case {
    const char* what;
    VpnSnapshot snapshot;
    // Passed to homeTexts beside the snapshot. While connecting it decides whether the button
    // offers Cancel or is disabled.
    bool canCancel;
    // Indexed by the language flag: false picks element 0, English, and true picks element 1,
    // Russian. Swapping the two would exchange the expectations.
    const char* headline[2];  // English, Russian
    const char* subline[2];
    const char* button[2];
    bool headlineIsError;
    bool buttonEnabled;
    bool busy;
  };
  // Both stop cases start from a session of 10 seconds that is still on, since neither a failed
  // nor a pending stop means the tunnel is down.
  VpnSnapshot stopFailed = on(10);
  stopFailed.error = VpnError::stopFailed;
  VpnSnapshot stopping = on(10);
  stopping.stopPending = true;
  // The rows built with connectingWith are the busy ones. 360000 seconds are 100 times 3600, so
  // the clock must read 100:00:00 and not roll over into days. The stalled row is the one whose
  // headline counts as an error; an unconfirmed stop changes the words and the button but not that
  // flag.
  const Case cases[] = {
      {"off",
       VpnSnapshot::idle(),
       true,
       {"Not connected", "Не подключено"},
       {"Your access starts here", "Ваш доступ начинается здесь"},
       {"Connect", "Подключить"},
       false,
       true,
       false},
      {"connecting, cancellable",
       VpnSnapshot::connectingWith(),
       true,
       {"Connecting…", "Подключение…"},
       {"Checking an available route", "Проверяем доступный маршрут"},
       {"Cancel", "Отменить"},
       false,
       true,
       true},
      {"connecting behind a pending stop",
       VpnSnapshot::connectingWith(false, false, true),
       false,
       {"Disconnecting…", "Отключаем…"},
       {"Waiting for the VPN service to stop", "Ждём остановки VPN-службы"},
       {"Disconnecting…", "Отключаем…"},
       false,
       false,
       true},
      {"looking for the best node",
       VpnSnapshot::connectingWith(true),
       true,
       {"Looking for the best node…", "Ищем лучший узел…"},
       {"Checking an available route", "Проверяем доступный маршрут"},
       {"Cancel", "Отменить"},
       false,
       true,
       true},
      {"recovering, not cancellable",
       VpnSnapshot::connectingWith(false, true),
       false,
       {"Restoring connection…", "Восстанавливаем соединение…"},
       {"Restoring access", "Восстанавливаем доступ"},
       {"Connecting…", "Подключаем…"},
       false,
       false,
       true},
      {"connected for 100 hours",
       on(360000),
       true,
       {"Connected", "Подключено"},
       {"100:00:00", "100:00:00"},
       {"Disconnect", "Отключить"},
       false,
       true,
       false},
      {"connected, nothing flows",
       on(5, true),
       true,
       {"No data flowing", "Данные не идут"},
       {"The tunnel is open, but traffic has stopped", "Туннель открыт, но данные не проходят"},
       {"Disconnect", "Отключить"},
       true,
       true,
       false},
      // While connected the clock still runs until the stop is confirmed.
      {"stop pending while connected",
       stopping,
       true,
       {"Disconnecting…", "Отключаем…"},
       {"00:00:10", "00:00:10"},
       {"Disconnecting…", "Отключаем…"},
       false,
       true,
       false},
      {"stop unconfirmed",
       stopFailed,
       true,
       {"Disconnection unconfirmed", "Отключение не подтверждено"},
       {"The VPN service has not confirmed it stopped", "Служба VPN ещё не подтвердила остановку"},
       {"Retry disconnect", "Повторить отключение"},
       false,
       true,
       false},
  };
  for (const Case& c : cases) {
    for (const bool russian : {false, true}) {
      // Names the row and the language in any failure below, as the same checks run twice for each
      // row.
      SCOPED_TRACE(std::string(c.what) + (russian ? " (ru)" : " (en)"));
      const HomeTexts t = homeTexts(c.snapshot, c.canCancel, textsIn(russian));
      EXPECT_EQ(t.headline.toStdString(), c.headline[russian]);
      EXPECT_EQ(t.subline.toStdString(), c.subline[russian]);
      EXPECT_EQ(t.buttonLabel.toStdString(), c.button[russian]);
      EXPECT_EQ(t.headlineIsError, c.headlineIsError);
      EXPECT_EQ(t.buttonEnabled, c.buttonEnabled);
      EXPECT_EQ(t.busy, c.busy);
    }
  }
}

// Checks the lines that may be absent: each appears with its cause and is empty on a plain idle
// snapshot.
TEST(HomeTextsTest, TrafficAndErrorLinesOnlyWhenTheyApply) {
  VpnSnapshot connected = on(61);
  // The largest amount still shown in bytes, as 1024 starts the next unit; the download is exactly
  // 1024 to the third power and reads 1.00 GB.
  connected.upload = 1023;
  connected.download = 1073741824;
  EXPECT_EQ(homeTexts(connected, true, en).traffic, QStringLiteral("↑ 1023 B     ↓ 1.00 GB"));
  EXPECT_EQ(homeTexts(connected, true, ru).traffic, QStringLiteral("↑ 1023 Б     ↓ 1.00 ГБ"));
  // 61 seconds become one minute and one second.
  EXPECT_EQ(homeTexts(connected, true, en).subline, QStringLiteral("00:01:01"));
  EXPECT_TRUE(homeTexts(VpnSnapshot::idle(), true, en).traffic.isEmpty());

  // The failure gets its own line, while the headline stays that of an ordinary idle state.
  const HomeTexts failed = homeTexts(VpnSnapshot::idle(VpnError::serverSilent), true, en);
  EXPECT_EQ(failed.error, QStringLiteral("The server did not respond. Try another one."));
  EXPECT_EQ(failed.headline, QStringLiteral("Not connected"));
  EXPECT_TRUE(homeTexts(VpnSnapshot::idle(), true, en).error.isEmpty());
}

// The url is all that tells these entries apart, and it is what the test below compares.
links::ShareLinkEntry server(const char* url) {
  return {.url = url, .remark = {}, .address = {}, .port = 0, .config = {}};
}

// Follows the choice of the server to show: the session's own server comes before the one selected
// in the list, which is used when there has been no session.
TEST(HomeTextsTest, TheServerRowNamesTheSessionsServerFirst) {
  const auto connected = std::optional(server("vless://connected"));
  const auto connecting = std::optional(server("vless://connecting"));
  const links::ShareLinkEntry selected = server("vless://selected");
  // A stop can be pending on a snapshot that is no longer on; the row must still name the server
  // being left.
  VpnSnapshot stopping = VpnSnapshot::idle();
  stopping.stopPending = true;
  struct Case {
    const char* what;
    VpnSnapshot snapshot;
    std::optional<links::ShareLinkEntry> connected;
    std::optional<links::ShareLinkEntry> connecting;
    const char* shown;  // none: nullptr
  };
  // Where both servers are given, the state decides: connecting shows the new one, connected and
  // stopping the session's. When connected with no known session server the answer is none, as
  // naming the connecting or selected one would claim a server that may not be in use.
  const Case cases[] = {
      {"connected", on(1), connected, connecting, "vless://connected"},
      {"connected, no session server known", on(1), std::nullopt, connecting, nullptr},
      {"stopping", stopping, connected, connecting, "vless://connected"},
      {"connecting", VpnSnapshot::connectingWith(), connected, connecting, "vless://connecting"},
      {"off after a session", VpnSnapshot::idle(), connected, std::nullopt, "vless://connected"},
      {"off, never connected", VpnSnapshot::idle(), std::nullopt, std::nullopt, "vless://selected"},
  };
  for (const Case& c : cases) {
    const links::ShareLinkEntry* shown = shownServer(c.snapshot, c.connected, c.connecting, &selected);
    if (c.shown == nullptr) {
      EXPECT_EQ(shown, nullptr) << c.what;
    } else {
      // Ends the test on a null pointer, before the next line reads through it.
      ASSERT_NE(shown, nullptr) << c.what;
      EXPECT_EQ(shown->url, c.shown) << c.what;
    }
  }
  // With nothing selected either, the result is null, so callers must be ready for no server.
  EXPECT_EQ(shownServer(VpnSnapshot::idle(), std::nullopt, std::nullopt, nullptr), nullptr);
  EXPECT_EQ(modeLabel(vpn::ConnectionMode::tunnel, ru), QStringLiteral("Полный туннель"));
  EXPECT_EQ(modeLabel(vpn::ConnectionMode::proxy, en), QStringLiteral("System proxy"));
}

}  // namespace
}  // namespace orvantis::home
