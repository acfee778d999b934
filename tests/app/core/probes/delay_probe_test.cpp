// A server's delay through the real core (v2ray behind the xray adapter) to a
// VLESS server and a check endpoint on loopback.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <set>

#include "app/core/probes/delay_probe.h"
#include "app/core/probes/probe_core.h"
#include "app/core/probes/probe_shifts.h"
#include "app/core/vpn_config/local_ports.h"
#include "tests/app/core/probes/check_endpoint.h"
#include "tests/app/core/probes/core_fixture.h"
#include "tests/support/child_process_posix.h"
#include "tests/support/loopback_socket.h"

namespace orvantis::probes {
namespace {

using namespace std::chrono_literals;
using testing::CheckAnswer;
using testing::CheckEndpoint;

class DelayProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(server.ready());
    purgeLeftoverProbeFolders();  // of an earlier run that crashed
    ownChildren = orvantis::testing::ChildPidsOf(getpid());
  }
  void TearDown() override {
    // Whatever the measurement ended with, nothing of it is left behind.
    EXPECT_TRUE(testing::probeFolders().isEmpty());
    EXPECT_TRUE(probeShiftsInUse().empty());
    EXPECT_EQ(orvantis::testing::ChildPidsOf(getpid()), ownChildren);
  }

  ProbeResult measure(const QString& config, DelayProbeSettings settings) {
    return QCoro::waitFor(measureDelay(config, std::move(settings)));
  }

  QTemporaryDir folder;
  orvantis::testing::LoopbackVlessServer server{folder.path().toStdString()};
  std::vector<pid_t> ownChildren;  // the VLESS server
  CheckEndpoint endpoint;
  DelayProbeSettings settings{.corePath = QStringLiteral(ORVANTIS_CORE_PATH), .checkUrl = endpoint.url()};
};

TEST_F(DelayProbe, ThroughTheRealCoreGivesADelay) {
  const ProbeResult result = measure(testing::vlessConfig(server.port()), settings);
  EXPECT_EQ(result.failure, std::nullopt);
  EXPECT_TRUE(isUsableDelay(result.delayMs)) << result.delayMs;
  EXPECT_EQ(endpoint.requests(), 1);
}

TEST_F(DelayProbe, ADeadServerGivesTheFailure) {
  const ProbeResult result = measure(testing::vlessConfig(orvantis::testing::FreeLoopbackPort()), settings);
  EXPECT_EQ(result.delayMs, -1);
  EXPECT_TRUE(result.failure.has_value());
  EXPECT_EQ(endpoint.requests(), 0);
}

TEST_F(DelayProbe, CoreFailuresAreNamed) {
  const QString config = testing::vlessConfig(server.port());
  struct Case {
    QString corePath;
    ProbeFailure failure;
  };
  const Case cases[] = {
      {QString(), ProbeFailure::coreMissing},
      {folder.filePath(QStringLiteral("missing-core")), ProbeFailure::coreDidNotStart},
      // Runs but never listens: given up on once the start limit passes.
      {testing::script(folder.path(), QStringLiteral("mute-core"), "exec sleep 30"), ProbeFailure::coreNotListening},
      // Exits at once: given up on without waiting out the limit.
      {testing::script(folder.path(), QStringLiteral("exiting-core"), "exit 3"), ProbeFailure::coreNotListening},
  };
  for (const Case& c : cases) {
    DelayProbeSettings bad = settings;
    bad.corePath = c.corePath;
    bad.coreStartLimit = 1500ms;
    EXPECT_EQ(measure(config, bad), ProbeResult::failed(c.failure)) << c.corePath.toStdString();
    EXPECT_TRUE(testing::probeFolders().isEmpty());
    EXPECT_EQ(orvantis::testing::ChildPidsOf(getpid()), ownChildren);
  }
}

TEST_F(DelayProbe, ParallelMeasurementsRunOnDistinctShifts) {
  const QString config = testing::vlessConfig(server.port());
  // Against a silent endpoint all four cores stay up until the request limit.
  CheckEndpoint silent([](const QByteArray&) { return CheckAnswer::silence(); });
  DelayProbeSettings slow = settings;
  slow.checkUrl = silent.url();
  slow.requestLimit = 3s;
  std::vector<QCoro::Task<ProbeResult>> running;
  for (int i = 0; i < 4; ++i) running.push_back(measureDelay(config, slow));

  std::set<int> socksPorts;
  ASSERT_TRUE(testing::spinUntil([&] { return silent.requests() == 4; }, 10s));
  for (const QString& name : testing::probeFolders()) {
    QFile file(QDir(QDir::tempPath()).filePath(name + QStringLiteral("/config.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Server credentials: readable by the user only.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    socksPorts.insert(vpn::socksPortOf(file.readAll().toStdString()));
  }
  // Four distinct measurement shifts (100-290 in steps of 10) on the SOCKS port.
  EXPECT_EQ(socksPorts.size(), 4u);
  for (int port : socksPorts) {
    const int shift = port - 10807;
    EXPECT_TRUE(shift >= 100 && shift <= 290 && shift % 10 == 0) << port;
  }
  for (auto& task : running) EXPECT_EQ(QCoro::waitFor(std::move(task)), ProbeResult::failed(ProbeFailure::timeout));

  // And side by side they all measure.
  running.clear();
  for (int i = 0; i < 4; ++i) running.push_back(measureDelay(config, settings));
  for (auto& task : running) EXPECT_TRUE(isUsableDelay(QCoro::waitFor(std::move(task)).delayMs));
  EXPECT_EQ(endpoint.requests(), 4);
}

}  // namespace
}  // namespace orvantis::probes
