// The real plugin library loaded by the real host: registration, calls,
// events, time-outs, and answers handed over from other threads.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <thread>

#include "channel/method_codec.h"
#include "channel/status_event.h"
#include "host/event_channel.h"
#include "host/method_channel.h"
#include "host/plugin_host.h"

namespace orvantis::host {
namespace {

using namespace std::chrono_literals;

// The fixture and the missing-library test load with this same entry name, so those two loads
// differ only in the library path.
constexpr char kEntry[] = "TesselVlessPluginRegisterWithRegistrar";

// GoogleTest builds a new fixture object for each test, so each one loads the plugin into a host
// of its own. The ASSERT in SetUp is fatal: when the load fails, the test body does not run.
class PluginHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QString error;
    ASSERT_TRUE(host.loadPlugin(QStringLiteral(ORVANTIS_PLUGIN_PATH), kEntry, &error))
        << error.toStdString();
  }
  // Turns the coroutine into a plain call: waitFor runs a Qt event loop until the answer is there,
  // so timers and queued events are handled meanwhile. Without arguments the plugin gets an empty
  // map, not a null value.
  MethodAnswer Invoke(const char* method, channel::Value args = channel::Map{}) {
    return QCoro::waitFor(vless.invoke(method, std::move(args), 5s));
  }

  PluginHost host;
  // Members are destroyed in reverse order, so the channel goes before the host it was built from.
  // Keep it declared after `host`.
  MethodChannel vless{host, QStringLiteral("tessel_vless")};
};

TEST_F(PluginHostTest, PluginAnswersInitializeAndRefusesUnknownMethods) {
  const MethodAnswer init = Invoke("initializeVless");
  ASSERT_TRUE(init.ok()) << init.code << " " << init.message;
  // The whole value is compared, so an extra key in the answer fails here just as a missing one
  // does.
  EXPECT_EQ(init.result, channel::Value(channel::Map{{"status_generation", true}}));
  // Only the case of the first letter differs from the call above, which shows that method names
  // are matched exactly.
  EXPECT_EQ(Invoke("InitializeVless").kind, MethodAnswer::Kind::kNotImplemented);

  // A channel nobody registered answers the same kind as an unknown method, and does so as an
  // answer, not as a time-out after 5 s.
  MethodChannel nobody(host, QStringLiteral("no/such/channel"));
  EXPECT_EQ(QCoro::waitFor(nobody.invoke("x", {}, 5s)).kind, MethodAnswer::Kind::kNotImplemented);
}

TEST_F(PluginHostTest, StartsThatCannotServeFailWithTheEnginesText) {
  // With rights the plugin can make a tunnel, and refuses a configuration
  // without inbounds before anything changes; without, it has none.
  const bool root = geteuid() == 0;
  // The first case expects the same answer for any user; the second picks its code and text by
  // `root`, so the suite can run with or without rights.
  const struct {
    bool proxyOnly;
    const char* code;
    const char* message;
  } cases[] = {
      {true, "START_FAILED", "Ядро не запустилось"},  // a core without inbounds never serves
      {false, root ? "START_FAILED" : "TUNNEL_UNAVAILABLE",
       root ? "The configuration has no inbounds" : "Full tunnel needs administrator rights"},
  };
  for (const auto& c : cases) {
    channel::Value args(
        channel::Map{{"config", "{}"}, {"remark", "r"}, {"proxy_only", c.proxyOnly}});
    // A refused start comes back as an ordinary answer of kind kError whose code and text the
    // application can show.
    const MethodAnswer start = Invoke("startVless", args);
    EXPECT_EQ(start.kind, MethodAnswer::Kind::kError);
    EXPECT_EQ(start.code, c.code);
    EXPECT_EQ(start.message, c.message);
  }
}

TEST_F(PluginHostTest, StatusListenersGetTheInitialEventAndTheStopEvent) {
  EventChannel status(host, QStringLiteral("tessel_vless/status"));
  std::vector<channel::StatusEvent> events;
  // Values that do not parse as a status event are dropped here, so the size check below counts
  // parsed events only. The connection is made before listen(), or the initial event could be
  // missed.
  QObject::connect(&status, &EventChannel::event, [&](const channel::Value& value) {
    if (auto event = channel::ParseStatusEvent(value)) events.push_back(*event);
  });
  ASSERT_TRUE(QCoro::waitFor(status.listen()).ok());
  ASSERT_TRUE(Invoke("stopVless").ok());
  QCoro::waitFor(QCoro::sleepFor(50ms));  // the event is queued behind the answer
  ASSERT_EQ(events.size(), 2u);
  // Nothing was started, so the state before and after the stop is the same idle one. The two
  // events are equal, and it is their count that shows the stop was announced.
  EXPECT_EQ(events[0], channel::IdleStatus(false, 0));
  EXPECT_EQ(events[1], channel::IdleStatus(false, 0));
}

TEST_F(PluginHostTest, TheProgramsChannelListsTheDesktopsProgramsInItsWireForm) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString program = root.filePath(QStringLiteral("bin/atlas"));
  const QString icon = root.filePath(QStringLiteral("atlas.png"));
  // 13 bytes: eight up to and including the second line feed, then the five letters of "atlas".
  // The icon must come back byte for byte, so the content need not be a picture that can be drawn.
  const QByteArray png("\x89PNG\r\n\x1a\natlas", 13);
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("home/applications")));
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("bin")));
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("empty")));
  // True only when the file opened and took all the bytes. The QFile closes at the end of the
  // lambda, so the content is on the disk before the next step reads it.
  auto write = [](const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  };
  ASSERT_TRUE(write(program, "#!/bin/sh\n"));
  ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  ASSERT_TRUE(write(icon, png));
  ASSERT_TRUE(
      write(root.filePath(QStringLiteral("home/applications/atlas.desktop")),
            ("[Desktop Entry]\nType=Application\nName=Atlas\nExec=" + program + " %U\nIcon=" + icon + "\n").toUtf8()));
  // The plugin runs in this process and so sees these variables. The first leads to
  // home/applications with the one entry written above; the second names an empty folder in place
  // of the system's default data folders.
  qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("home")).toUtf8());
  qputenv("XDG_DATA_DIRS", root.filePath(QStringLiteral("empty")).toUtf8());

  MethodChannel programs(host, QStringLiteral("orvantis/prilozheniya"));
  const MethodAnswer list = QCoro::waitFor(programs.invoke("spisok", {}, 60s));
  // Taken away before the first ASSERT on the answer, since a failing ASSERT leaves the test and
  // would let the variables reach the tests after it.
  qunsetenv("XDG_DATA_HOME");
  qunsetenv("XDG_DATA_DIRS");
  ASSERT_TRUE(list.ok()) << list.code;
  const channel::List* rows = list.result.As<channel::List>();
  ASSERT_NE(rows, nullptr);
  // The row expected for the entry: the id is the program's path with symbolic links resolved and
  // without the " %U" of the Exec line, and the icon is the file's bytes, not its path.
  const channel::Value expected(channel::Map{
      {"id", QFileInfo(program).canonicalFilePath().toStdString()},
      {"name", "Atlas"},
      {"icon", channel::ByteList(png.begin(), png.end())},
      {"exists", true},
      {"source", "installed"},
  });
  // Looked up anywhere in the list, so neither the order nor other rows matter.
  EXPECT_NE(std::find(rows->begin(), rows->end(), expected), rows->end());
  // Linux has no native dialog: the application shows its own.
  EXPECT_EQ(QCoro::waitFor(programs.invoke("vybratExe", {}, 5s)).kind, MethodAnswer::Kind::kNotImplemented);
}

TEST_F(PluginHostTest, MissingLibraryIsReportedNotFatal) {
  PluginHost other;
  QString error;
  EXPECT_FALSE(other.loadPlugin(QStringLiteral("/nonexistent/plugin"), kEntry, &error));
  EXPECT_FALSE(error.isEmpty());
}

// A channel handler of the test's own that keeps the reply, to answer it late
// from another thread or not at all.
struct HeldReply {
  // Given by the aggregate initializer HeldReply{host.registrar()}, while `reply` stays null until
  // Hold has run.
  OrvantisRegistrar* registrar = nullptr;
  OrvantisReply* reply = nullptr;
  // A plain function as the registrar's callback needs; `self` is the &held passed at
  // registration. It returns without answering, which leaves the call open.
  static void Hold(void* self, const std::uint8_t*, std::size_t, OrvantisReply* reply) {
    static_cast<HeldReply*>(self)->reply = reply;
  }
  // The join keeps `this` and the copied bytes alive for as long as the thread uses them, and
  // means that respond has returned when this function does.
  void AnswerFromAnotherThread(const channel::ByteList& bytes) {
    std::thread([this, bytes] {
      registrar->respond(registrar->host, reply, bytes.data(), bytes.size());
    }).join();
  }
};

TEST(PluginHostTimeout, ATimedOutCallKeepsTheLoopRunningAndIgnoresALateAnswer) {
  PluginHost host;
  HeldReply held{host.registrar()};
  host.registrar()->set_message_handler(host.registrar()->host, "held", &HeldReply::Hold, &held);
  MethodChannel channel(host, QStringLiteral("held"));

  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(10ms);
  const MethodAnswer answer = QCoro::waitFor(channel.invoke("wait", {}, 200ms));
  EXPECT_EQ(answer.kind, MethodAnswer::Kind::kTimedOut);
  // A 10 ms timer can tick about 20 times in the 200 ms wait. More than 3 leaves room for a slow
  // machine, while a blocked loop would give 0.
  EXPECT_GT(ticks, 3);  // the event loop kept running while the call waited

  // Shows that the message did reach Hold, and keeps a null reply from being answered below.
  ASSERT_NE(held.reply, nullptr);
  held.AnswerFromAnotherThread(channel::EncodeSuccessEnvelope(true));
  // Runs the loop for 20 ms while host and channel still exist, so that a queued answer is handled
  // here and not lost with the end of the test.
  QCoro::waitFor(QCoro::sleepFor(20ms));  // delivering the late answer must be harmless
}

TEST(PluginHostThreads, AnAnswerFromAnotherThreadArrivesOnTheUiThread) {
  PluginHost host;
  HeldReply held{host.registrar()};
  host.registrar()->set_message_handler(host.registrar()->host, "held", &HeldReply::Hold, &held);
  MethodChannel channel(host, QStringLiteral("held"));
  // The timer fires only while an event loop runs, so the answer is given during the waitFor
  // below, well within its 5 s.
  QTimer::singleShot(20ms, [&] { held.AnswerFromAnotherThread(channel::EncodeSuccessEnvelope(7)); });
  const MethodAnswer answer = QCoro::waitFor(channel.invoke("wait", {}, 5s));
  ASSERT_TRUE(answer.ok());
  // The number must keep its type as well as its value: 7 goes in as an int and is compared with a
  // 32-bit integer.
  EXPECT_EQ(answer.result, channel::Value(std::int32_t{7}));
}

}  // namespace
}  // namespace orvantis::host
