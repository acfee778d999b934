// Temporary measurement cores: where the core is found, folders that go once
// the process has exited, leftovers purged at start, and every live core
// ended when the application quits.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <unistd.h>

#include "app/core/probes/core_location.h"
#include "app/core/probes/delay_probe.h"
#include "app/core/probes/probe_core.h"
#include "tests/app/core/probes/check_endpoint.h"
#include "tests/app/core/probes/core_fixture.h"
#include "tests/support/child_process_posix.h"

namespace orvantis::probes {
namespace {

using namespace std::chrono_literals;

// Small scripts stand in for the core where only its process matters, and the last test runs the
// real one against a loopback server. ProbeCore::create writes the configuration into a new
// folder, start launches the executable there, and the folder is removed when the process ends.
// The purge handles folders left without an owner, and endAllProbeCores handles cores still
// running. The last test compares listings of the system's temporary folder, so other programs
// writing there meanwhile would disturb it.
TEST(FindProbeCore, NextToTheProgramOrInItsXrayFolder) {
  QTemporaryDir beside, inFolder, none, notExecutable;
  QDir(inFolder.path()).mkdir(QStringLiteral("xray"));
  const QString direct = testing::script(beside.path(), QStringLiteral("xray"), "true");
  const QString nested = testing::script(inFolder.filePath(QStringLiteral("xray")), QStringLiteral("xray"), "true");
  // Opening for writing creates the file without execute permission, so the right name alone must
  // not be enough.
  QFile plain(notExecutable.filePath(QStringLiteral("xray")));
  plain.open(QIODevice::WriteOnly);
  plain.close();

  EXPECT_EQ(findProbeCore(beside.path()), direct);
  EXPECT_EQ(findProbeCore(inFolder.path()), nested);
  EXPECT_EQ(findProbeCore(none.path()), std::nullopt);
  EXPECT_EQ(findProbeCore(notExecutable.path()), std::nullopt);
}

TEST(ProbeCore, TheFolderGoesOnceTheCoreHasExited) {
  QTemporaryDir tools;
  auto core = ProbeCore::create(QStringLiteral("{}"));
  ASSERT_TRUE(core);
  const QString folder = core->folder();
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/config.json")));
  // The script lives for 0.3 s, which leaves time to see the folder while the process runs.
  ASSERT_TRUE(QCoro::waitFor(core->start(testing::script(tools.path(), QStringLiteral("core"), "sleep 0.3"))));
  EXPECT_TRUE(QDir(folder).exists());  // still needed while it runs
  ASSERT_TRUE(testing::spinUntil([&] { return !core->running(); }, 5s));
  // Checked without further waiting: the folder must be gone by the time running() turns false.
  EXPECT_FALSE(QDir(folder).exists());
}

TEST(PurgeLeftoverProbeFolders, RemovesOnlyProbeFoldersNoLiveCoreOwns) {
  QTemporaryDir root;
  const QDir dir(root.path());
  for (const char* name : {"orvantis-probe-a1b2c3", "orvantis-probe-empty", "other-folder"}) dir.mkdir(name);
  QFile(dir.filePath(QStringLiteral("orvantis-probe-a1b2c3/config.json"))).open(QIODevice::WriteOnly);
  // A plain file with the prefix must survive, as only folders are purged. The temporary QFile
  // closes at the end of the statement and leaves an empty file.
  QFile(dir.filePath(QStringLiteral("orvantis-probe-file"))).open(QIODevice::WriteOnly);
  // This core is never started; having been created is enough for it to own its folder.
  auto live = ProbeCore::create(QStringLiteral("{}"), root.path());
  ASSERT_TRUE(live);

  // The two are the prefixed folders without an owner, one holding a file and one empty.
  EXPECT_EQ(purgeLeftoverProbeFolders(root.path()), 2);
  QStringList left = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  left.sort();
  QStringList expected{QStringLiteral("orvantis-probe-file"), QStringLiteral("other-folder"),
                       QDir(live->folder()).dirName()};
  expected.sort();
  EXPECT_EQ(left, expected);
}

TEST(EndAllProbeCores, EndsMeasurementsInFlightAndDeletesTheirFolders) {
  QTemporaryDir folder;
  orvantis::testing::LoopbackVlessServer server(folder.path().toStdString());
  ASSERT_TRUE(server.ready());
  purgeLeftoverProbeFolders();  // of an earlier run that crashed
  // Both snapshots are taken after the server is up, so anything it started or wrote is in them
  // and only the measurement's own traces can make a difference.
  const std::vector<pid_t> ownChildren = orvantis::testing::ChildPidsOf(getpid());
  const QStringList tempBefore = QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  testing::CheckEndpoint silent([](const QByteArray&) { return testing::CheckAnswer::silence(); });
  // A QCoro task starts running when it is called, so the measurement is under way before anyone
  // awaits it.
  auto measuring = measureDelay(testing::vlessConfig(server.port()),
                                {.corePath = QStringLiteral(ORVANTIS_CORE_PATH), .checkUrl = silent.url()});
  // The request has travelled through the core by now, and the silent endpoint keeps the
  // measurement waiting for an answer.
  ASSERT_TRUE(testing::spinUntil([&] { return silent.requests() == 1; }, 10s));
  ASSERT_EQ(testing::probeFolders().size(), 1);
  EXPECT_EQ(orvantis::testing::ChildPidsOf(getpid()).size(), ownChildren.size() + 1);

  // What the application's quit runs.
  endAllProbeCores();
  // Nothing with the server's credentials stays behind, the core's own files included.
  EXPECT_EQ(QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), tempBefore);
  // Compared straight after the call, with no event loop run in between, so the processes must
  // already have ended when endAllProbeCores returns.
  EXPECT_EQ(orvantis::testing::ChildPidsOf(getpid()), ownChildren);
  // The interrupted measurement must still complete, with a failure, and not leave its caller
  // waiting.
  const ProbeResult result = QCoro::waitFor(std::move(measuring));
  EXPECT_EQ(result.delayMs, -1);
}

}  // namespace
}  // namespace orvantis::probes
