// The install against the local service over HTTPS: the package that reaches
// the hand-over is exactly the signed one, from the entry's host or its
// mirror; every way a download can go wrong ends without a hand-over, with
// the right failure shown, the stored sequence and skipped build as they were
// and nothing left in the temporary folder.

#include <gtest/gtest.h>

#include "app/core/updates/bounded_update_downloader.h"
#include "tests/app/core/api/settle.h"
#include "tests/app/core/updates/update_fixture.h"
#include "tests/support/event_loop_waits.h"

namespace orvantis::testing {
namespace {

using updates::UpdateFailure;
using updates::UpdateStage;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Runs whole installs against the suite's service. A test first publishes a changed entry or sets
// faults, then start() builds the controller and run() drives install() to its end. The result is
// compared in several places at once: the controller's snapshot, what the recording runtime was
// handed, the requests the service counted, the stored preferences, the temporary folder and the
// updater's records. The last two tests leave the controller out and call the downloader directly.
class UpdateInstallTest : public UpdateTest {
 protected:
  // Faults on the package's download on both hosts (`host`: one of them).
  void faultDownload(const std::string& fault, const char* host = nullptr) {
    // The fault is spliced in as bare JSON members, so callers pass it without braces. With host
    // "cdn" and a 404 the result is [{"host": "cdn", "route": "/dl/orvantis_0.3.0_amd64.deb",
    // "status": 404, ...}]; without a host that member is left out and the fault holds on both.
    const std::string hostPart = host != nullptr ? std::string(R"("host": ")") + host + R"(", )" : "";
    setFaults(R"([{)" + hostPart + R"("route": ")" + kPackagePath + R"(", )" + fault + "}]");
  }
};

TEST_F(UpdateInstallTest, TheVerifiedPackageIsHandedOverAndTheProgramQuits) {
  auto& updates = start();
  ASSERT_EQ(updates.snapshot().stage, UpdateStage::available);
  run(updates.install());

  ASSERT_TRUE(runtime_.launched);
  // The runtime read this hash during the hand-over. It cannot be taken here, because the file is
  // already gone when install() ends.
  EXPECT_EQ(runtime_.launched->sha256OfTheFile, packageSha256());
  EXPECT_EQ(runtime_.launched->size, packageBytes().size());
  EXPECT_TRUE(runtime_.launched->file.startsWith(temporary_->path() + QStringLiteral("/orvantis-update-")));
  EXPECT_TRUE(runtime_.launched->file.endsWith(QLatin1String("/setup.deb")));
  // Octal: the owner alone may list, enter or write the folder, so no other account can swap the
  // package before it is installed.
  EXPECT_EQ(runtime_.launched->folderMode, 0700);
  EXPECT_EQ(runtime_.disconnects, 1);
  EXPECT_EQ(runtime_.quits, 1);
  EXPECT_EQ(updates.snapshot().stage, UpdateStage::ready);
  EXPECT_EQ(updates.snapshot().progress, 1.0);
  EXPECT_EQ(leftovers(), QStringList()) << "the package manager is done with the file";
  // The write stage lies inside the request stage, so it opens second and closes first. The helper
  // returns an empty list when the records do not share one incident, so this comparison checks
  // that as well.
  EXPECT_EQ(updaterRecords(),
            (std::vector<std::string>{"started/request", "started/write", "succeeded/write", "succeeded/request"}));

  updates.cancelInstall();  // committed: nothing happens
  EXPECT_EQ(updates.snapshot().stage, UpdateStage::ready);
}

TEST_F(UpdateInstallTest, WhenTheEntrysHostFailsTheMirrorsCopyIsInstalled) {
  faultDownload(R"("status": 404, "body": "{}")", "cdn");
  auto& updates = start();
  run(updates.install());
  ASSERT_TRUE(runtime_.launched);
  EXPECT_EQ(runtime_.launched->sha256OfTheFile, packageSha256());
  // One request on each host: the 404 is not retried on the first, and the mirror is asked just
  // once.
  EXPECT_EQ(count("cdn GET /dl/{file}"), 1);
  EXPECT_EQ(count("primary GET /dl/{file}"), 1);
}

TEST_F(UpdateInstallTest, EveryMisbehavingDownloadEndsWithoutAnInstallOrALeftover) {
  struct Case {
    const char* what;
    std::string fault;  // on both hosts; empty: none
    Json entryChange;   // merged into the published Linux entry
    UpdateFailure failure;
    const char* record;  // the outcome's code
    int downloads;       // requests of the package the service saw
  };
  const std::string bytes = std::to_string(packageBytes().size());
  const Case cases[] = {
      // clang-format off
      {"a hash that does not match", "", {{"sha256", std::string(64, 'a')}}, UpdateFailure::checksum, "rejected", 2},
      {"an announced length one byte short", R"("length": )" + std::to_string(packageBytes().size() - 1), {},
       UpdateFailure::generic, "rejected", 2},
      {"a body one byte longer, without a length", R"("length": "none", "extra_bytes": 1)", {},
       UpdateFailure::generic, "rejected", 2},
      {"endless data", R"("endless": true)", {}, UpdateFailure::generic, "rejected", 2},
      {"a redirect", R"("status": 302, "location": "https://example.com/x.deb")", {}, UpdateFailure::generic,
       "failed", 2},
      {"a size above 512 MiB", "", {{"size", 536870913}}, UpdateFailure::generic, "rejected", 0},
      // clang-format on
  };
  // SetUp and TearDown are called by hand so that each row has its own preferences, temporary
  // folder and controller; otherwise the leftovers and records of one row would count against the
  // next.
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.what);
    SetUp();
    Json update = baselineUpdate();
    // Rows written with {} hold a JSON null, which update() would refuse with an exception. For an
    // object only the named members are replaced: the first row swaps sha256 for 64 times "a" and
    // keeps the baseline's url and size.
    if (testCase.entryChange.is_object()) update["linux"].update(testCase.entryChange);
    publish(update);
    if (!testCase.fault.empty()) faultDownload(testCase.fault);
    // Build 2 is older than the published build 3, so the skip does not hide the offer, yet a
    // failure that overwrote the stored value would show.
    preferences_->setInt(QLatin1String(updates::kSkippedKey), 2);

    auto& updates = start();
    ASSERT_EQ(updates.snapshot().stage, UpdateStage::available);
    run(updates.install());
    EXPECT_FALSE(runtime_.launched);
    EXPECT_EQ(runtime_.quits, 0);
    EXPECT_EQ(updates.snapshot().stage, UpdateStage::failed);
    EXPECT_EQ(updates.snapshot().failure, testCase.failure);
    EXPECT_TRUE(updates.snapshot().hasUpdate()) << "the offer stays for a retry or the site";
    // Two means that each host was tried once before giving up. The oversized entry gives zero:
    // 536870913 is 512 * 1024 * 1024 + 1, and it is turned down before any request goes out.
    EXPECT_EQ(count("cdn GET /dl/{file}") + count("primary GET /dl/{file}"), testCase.downloads);
    EXPECT_EQ(preferences_->getInt(QLatin1String(updates::kSequenceKey)), 3);
    EXPECT_EQ(preferences_->getInt(QLatin1String(updates::kSkippedKey)), 2);
    EXPECT_EQ(leftovers(), QStringList());
    // On a failure only the write stage gets an outcome; the request stage stays without a closing
    // record.
    EXPECT_EQ(updaterRecords(),
              (std::vector<std::string>{"started/request", "started/write", std::string(testCase.record) + "/write"}));
    TearDown();
    // The runtime is put back to its initial state so that a launch or quit of one row cannot be
    // taken for the next one's.
    runtime_ = RecordingRuntime{};
  }
}

TEST_F(UpdateInstallTest, ABodyThatStallsTimesOut) {
  faultDownload(R"("stall_after_bytes": 1000)");
  // The service goes silent after 1000 bytes, so the idle limit is what ends the download. One
  // second keeps the test short; the other limits keep their defaults.
  auto& updates = start(QStringLiteral("1"), {.idle = 1s});
  run(updates.install());
  EXPECT_EQ(updates.snapshot().stage, UpdateStage::failed);
  EXPECT_EQ(updates.snapshot().failure, UpdateFailure::generic);
  EXPECT_FALSE(runtime_.launched);
  EXPECT_EQ(leftovers(), QStringList());
  EXPECT_EQ(updaterRecords(), (std::vector<std::string>{"started/request", "started/write", "timeout/write"}));
}

TEST_F(UpdateInstallTest, ASlowServerStillDeliversThePackage) {
  // The counterpart of the stall: bytes that keep coming, however slowly, must not run into the
  // default limits.
  faultDownload(R"("bytes_per_second": 40000)");
  auto& updates = start();
  run(updates.install());
  ASSERT_TRUE(runtime_.launched);
  EXPECT_EQ(runtime_.launched->sha256OfTheFile, packageSha256());
}

TEST_F(UpdateInstallTest, ACancelDuringTheDownloadBringsTheOfferBack) {
  faultDownload(R"("stall_after_bytes": 1000)");
  auto& updates = start();
  // The task is kept instead of run to its end, since the cancel has to arrive while the download
  // is open. The stall after 1000 bytes holds it open, and progress above 0 shows that those bytes
  // have come in.
  auto installing = updates.install();
  ASSERT_TRUE(spinUntil([&] { return updates.snapshot().progress > 0; }, 10s)) << "no byte arrived";
  EXPECT_EQ(updates.snapshot().stage, UpdateStage::downloading);
  updates.cancelInstall();
  // The cancel only asks for the stop; the task must still finish before the stage and the folder
  // can be checked.
  run(std::move(installing));
  EXPECT_EQ(updates.snapshot().stage, UpdateStage::available);
  EXPECT_FALSE(updates.snapshot().failure);
  EXPECT_FALSE(runtime_.launched);
  EXPECT_EQ(leftovers(), QStringList());
  EXPECT_EQ(updaterRecords(), (std::vector<std::string>{"started/request", "started/write", "stopped/write"}));
}

TEST_F(UpdateInstallTest, TheFirstFailureOfTheTwoHostsIsTheOneReported) {
  // Each host gets a different fault, so the reported failure tells which host it came from: a 404
  // on the first, a wrong announced length of 10 on the mirror.
  setFaults(std::string(R"([{"host": "cdn", "route": ")") + kPackagePath + R"(", "status": 404, "body": "{}"},
               {"host": "primary", "route": ")" +
            kPackagePath + R"(", "length": 10}])");
  // The downloader is used directly because the controller shows several different faults as the
  // same UpdateFailure::generic, while the downloader's own error keeps them apart.
  updates::BoundedUpdateDownloader downloader(setup().tls, hosts());
  updates::UpdateInfo entry{.version = QStringLiteral("0.3.0"),
                            .build = 3,
                            .url = QStringLiteral("https://") + hosts().cdn + QLatin1String(kPackagePath),
                            .sha256 = packageSha256(),
                            .size = packageBytes().size()};
  CancelToken cancel;
  try {
    settle(downloader.download(entry, cancel, {}, temporary_->path()));
    // Without this line a download that succeeded would throw nothing and the test would pass.
    ADD_FAILURE() << "downloaded";
  } catch (const updates::UpdateDownloadError& error) {
    EXPECT_EQ(error.failure(), updates::UpdateDownloadFailure::response);
  }
  EXPECT_EQ(leftovers(), QStringList());
}

TEST(CandidateUrlsTest, TheEntrysUrlThenItsMirrorBothUnderThePolicy) {
  const ServiceHosts hosts{.primary = "api.orvantis.example",
                           .cdn = "cdn.orvantis.example",
                           .subscription = "sub.orvantis.example",
                           .siteDomain = "orvantis.example"};
  const updates::BoundedUpdateDownloader downloader({}, hosts);
  // The path stays and only the host changes, in both directions between the cdn host and the site
  // domain; the URL given comes first.
  EXPECT_EQ(downloader.candidateUrls("https://cdn.orvantis.example/dl/orvantis_1.2.0_amd64.deb"),
            (QStringList{"https://cdn.orvantis.example/dl/orvantis_1.2.0_amd64.deb",
                         "https://orvantis.example/dl/orvantis_1.2.0_amd64.deb"}));
  EXPECT_EQ(downloader.candidateUrls("https://orvantis.example/dl/setup.exe"),
            (QStringList{"https://orvantis.example/dl/setup.exe", "https://cdn.orvantis.example/dl/setup.exe"}));
  // A refused URL gives an empty list, so there is nothing to request: here the host is not one of
  // the service's, below the host is right but the file is no installer.
  EXPECT_EQ(downloader.candidateUrls("https://elsewhere.example/dl/setup.exe"), QStringList());
  EXPECT_EQ(downloader.candidateUrls("https://orvantis.example/dl/tool.sh"), QStringList());
}

}  // namespace
}  // namespace orvantis::testing
