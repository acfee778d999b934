/*
 * Checks the hooks that turn Qt messages, terminate, uncaught task errors and errors from the app
 * body into records without their message text. The fixture installs collect as the Qt handler
 * first and the capture on top, so a message is passed on to collect whether or not it is
 * recorded. Message handlers are process-wide, so they are set up and reset around each test. The
 * cases that end the process run as death tests, and their child prints its records to stderr.
 */
#include "app/core/diagnostics/error_capture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "tests/app/core/diagnostics/diagnostic_test_support.h"

namespace orvantis {
namespace {

using testing::FakeClock;
using testing::kPrivateText;
using testing::parsed;
using testing::thrown;

// Global because a Qt message handler is a plain function pointer and can't capture the fixture.
std::vector<std::pair<QtMsgType, QString>> forwarded;

void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
  forwarded.emplace_back(type, message);
}

// Death tests see only the child's output: it prints each record it makes.
void printRecords(Diagnostics& recorder) {
  // stderr is not fully buffered, so the record is out before the process aborts.
  QObject::connect(&recorder, &Diagnostics::revisionChanged,
                   [&recorder] { std::fprintf(stderr, "%s\n", recorder.events().back().c_str()); });
}

class ErrorCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The child runs the test binary afresh and does not go on from a bare fork, so SetUp runs in
    // it too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    forwarded.clear();
    // This must come before the capture, which forwards to the handler it finds in place.
    qInstallMessageHandler(collect);
    installQtMessageCapture(recorder);
  }
  // Back to Qt's default handler, so no later message goes to this fixture's recorder once it is
  // destroyed.
  void TearDown() override { qInstallMessageHandler(nullptr); }

  FakeClock time;
  Diagnostics recorder{time.clock()};
};

TEST_F(ErrorCaptureTest, CriticalMessageIsRecordedWithoutItsText) {
  qCritical("sign-in failed for %s", kPrivateText);

  ASSERT_EQ(recorder.events().size(), 1u);
  const std::string text = recorder.events().back();
  EXPECT_EQ(text.find("alice"), std::string::npos);
  const nlohmann::json record = parsed(text);
  EXPECT_EQ(record["source"], "framework");
  EXPECT_EQ(record["code"], "failed");
  EXPECT_EQ(record["severity"], "error");
  EXPECT_EQ(record["error"], "none");
  // The reporting point inside the program's own sources, as the compiler named it.
  ASSERT_EQ(record["stack"].size(), 1u);
  // rfind with position 0 tests for a prefix, which leaves line and column free to change.
  EXPECT_EQ(
      record["stack"][0].get<std::string>().rfind("app/core/diagnostics/error_capture.cpp:", 0),
      0u);

  // The text is kept out of the record only; the next handler still gets it in full.
  ASSERT_EQ(forwarded.size(), 1u);
  EXPECT_EQ(forwarded[0].first, QtCriticalMsg);
  EXPECT_TRUE(forwarded[0].second.contains(QStringLiteral("alice")));
}

TEST_F(ErrorCaptureTest, LesserMessagesOnlyPassThrough) {
  qDebug("debug");
  qInfo("info");
  qWarning("warning");
  EXPECT_TRUE(recorder.events().empty());
  EXPECT_EQ(forwarded.size(), 3u);
}

TEST_F(ErrorCaptureTest, InstallingAgainDoesNotForwardToItself) {
  // SetUp has already installed the capture. If this call took the capture itself as the handler
  // to forward to, a message would recurse without end.
  installQtMessageCapture(recorder);
  qWarning("once");
  EXPECT_EQ(forwarded.size(), 1u);
}

TEST_F(ErrorCaptureTest, OtherThreadsAreRecordedOnTheRecordersThread) {
  std::thread worker([] { qCritical("from a worker"); });
  // The worker has finished by the next check, so the empty ring shows that its record waits for
  // this thread's event loop.
  worker.join();
  EXPECT_TRUE(recorder.events().empty());
  QCoreApplication::processEvents();
  ASSERT_EQ(recorder.events().size(), 1u);
  EXPECT_EQ(parsed(recorder.events().back())["source"], "framework");
}

TEST_F(ErrorCaptureTest, FatalMessageIsRecordedBeforeTheEnd) {
  // The process ends inside qFatal, so a record left to the event loop would be lost.
  EXPECT_DEATH(
      {
        printRecords(recorder);
        qFatal("fatal for %s", kPrivateText);
      },
      R"("source":"framework","code":"failed")");
}

TEST_F(ErrorCaptureTest, TerminateRecordsTheExceptionThenAborts) {
  EXPECT_DEATH(
      {
        installTerminateCapture(recorder);
        printRecords(recorder);
        try {
          throw std::invalid_argument(kPrivateText);
        } catch (...) {
          // Called within the catch block, where the exception is still current, so the terminate
          // hook can find it and name its category.
          std::terminate();
        }
      },
      R"("source":"framework","code":"failed".*"error":"argument")");
}

TEST_F(ErrorCaptureTest, UncaughtTaskErrorIsAnAsyncFailure) {
  recordUncaught(thrown(std::out_of_range(kPrivateText)), std::source_location::current(),
                 recorder);
  ASSERT_EQ(recorder.events().size(), 1u);
  EXPECT_EQ(recorder.events().back().find("alice"), std::string::npos);
  const nlohmann::json record = parsed(recorder.events().back());
  EXPECT_EQ(record["source"], "async");
  EXPECT_EQ(record["code"], "failed");
  EXPECT_EQ(record["error"], "argument");
}

TEST_F(ErrorCaptureTest, RunDiagnosticAppInstallsTheHooksAndCatchesTheBody) {
  // The terminate handler is process-wide, so it is saved here and put back at the end; later
  // tests would otherwise run with the hook installed for `app`.
  const std::terminate_handler previousTerminate = std::get_terminate();
  FakeClock otherTime;
  Diagnostics app(otherTime.clock());

  EXPECT_EQ(runDiagnosticApp([] { return 7; }, std::source_location::current(), app), 7);
  EXPECT_NE(std::get_terminate(), previousTerminate);
  // The hooks outlive the body, and the message now goes to `app`, not to the fixture's recorder.
  qCritical("after start");
  ASSERT_EQ(app.events().size(), 1u);
  EXPECT_TRUE(recorder.events().empty());

  // The body's exception must not escape: it turns into an exit code and a second record.
  const int result = runDiagnosticApp([]() -> int { throw std::out_of_range(kPrivateText); },
                                      std::source_location::current(), app);
  EXPECT_EQ(result, EXIT_FAILURE);
  ASSERT_EQ(app.events().size(), 2u);
  const nlohmann::json record = parsed(app.events().back());
  EXPECT_EQ(record["source"], "async");
  EXPECT_EQ(record["error"], "argument");

  std::set_terminate(previousTerminate);
}

}  // namespace
}  // namespace orvantis
