// The published update against the running service: the manifest's entries
// describe the installers both hosts serve, a test can publish another one
// (newer, older, wrongly signed, none), and the download misbehaves on demand
// as a raw client sees it.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <memory>

#include "tests/tools/devservice/client_manifest.h"
#include "tests/tools/devservice/devservice_process.h"
#include "tests/tools/devservice/raw_tls_reader.h"
#include "tests/tools/devservice/service_control.h"
#include "tests/tools/devservice/trusted_client.h"

namespace orvantis::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// Both paths serve twice, in the published entries and in the requests for them, so a test asks
// for exactly the path it published.
constexpr const char* kSetupPath = "/dl/orvantis-0.3.0-setup.exe";
constexpr const char* kPackagePath = "/dl/orvantis_0.3.0_amd64.deb";
// Size of the Windows installer the service generates. The body fault table spells out numbers
// derived from it ("70000", "70500", "70007", 69999), so a change here has to be carried over
// there.
constexpr qint64 kSetupSize = 70000;

// toHex gives lower-case digits, and the manifest's hash is compared with them as text, so the
// same digest in upper case would fail.
QByteArray sha256Hex(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray packageBytes() {
  QByteArray bytes = "!<arch>\n";
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 7);
  return bytes;
}

// One service process is shared by the whole suite, while client and control are made anew for
// each test. What a test publishes or breaks therefore outlives its body, and TearDown has to put
// the initial state back.
class DevServiceUpdates : public ::testing::Test {
 protected:
  // The order matters: initialUpdate() reads folder_ for the package's path, and the package must
  // be on disk before the process starts, since the service does not come up when an installer it
  // is told to serve cannot be read.
  static void SetUpTestSuite() {
    folder_ = new QTemporaryDir;
    QFile package(folder_->filePath("orvantis_0.3.0_amd64.deb"));
    package.open(QIODevice::WriteOnly);
    package.write(packageBytes());
    package.close();
    QFile data(folder_->filePath("data.json"));
    data.open(QIODevice::WriteOnly);
    data.write(QByteArray::fromStdString(Json{{"update", initialUpdate()}}.dump()));
    data.close();
    service_ = new DevServiceProcess(ORVANTIS_DEVSERVICE_PROGRAM, {"--data", data.fileName()});
  }
  // The process goes before the folder that holds its data file and package. The exchange leaves
  // both pointers null, so nothing dangles between suite runs.
  static void TearDownTestSuite() {
    delete std::exchange(service_, nullptr);
    delete std::exchange(folder_, nullptr);
  }

  // The state each test starts from. It is static because SetUpTestSuite needs it before a fixture
  // object exists, and it returns a new object each time, so a test may change its copy freely.
  // The two entries cover both sources of installer bytes: `generate` asks the service for that
  // many bytes, `file` names one on disk.
  static Json initialUpdate() {
    return {
        {"sequence", 3},
        {"key_id", "primary"},
        {"windows",
         {{"version", "0.3.0"}, {"build", 3}, {"path", kSetupPath}, {"notes", "Test build"}, {"generate", kSetupSize}}},
        {"linux",
         {{"version", "0.3.0"},
          {"build", 3},
          {"path", kPackagePath},
          {"file", folder_->filePath("orvantis_0.3.0_amd64.deb").toStdString()}}}};
  }

  // A fatal failure here skips the test's body but not TearDown, which then finds control_ still
  // null.
  void SetUp() override {
    ASSERT_TRUE(service_->ready()) << service_->errorOutput().toStdString();
    client_ = std::make_unique<TrustedClient>(service_->caPath());
    control_ = std::make_unique<ServiceControl>(*service_);
  }

  void TearDown() override {
    // Without this check a service that did not start would end in a null control_ being used
    // instead of the message from SetUp.
    if (service_->ready()) {
      EXPECT_TRUE(control_->clearFaults());
      EXPECT_TRUE(control_->publishUpdate(initialUpdate()));
    }
  }

  std::string url(const char* host, const std::string& path) const { return service_->base(host) + path; }

  HttpResult manifest(const char* host = "primary") { return client_->send("GET", url(host, "/updates.json")); }

  // The assertion returns from this helper only. A refused fault list marks the test as failed,
  // but the caller goes on with its next line.
  void setFaults(const std::string& faults) {
    ASSERT_EQ(control_->send("POST", "/__control/faults", faults).status, 200) << faults;
  }

  // Plain pointers, because the suite's set-up and tear-down decide their lifetime, not static
  // initialisation and destruction.
  static QTemporaryDir* folder_;
  static DevServiceProcess* service_;
  std::unique_ptr<TrustedClient> client_;
  std::unique_ptr<ServiceControl> control_;
};

QTemporaryDir* DevServiceUpdates::folder_ = nullptr;
DevServiceProcess* DevServiceUpdates::service_ = nullptr;

// Follows what the manifest says to the bytes themselves: each host's manifest is read as the
// client reads it, then each entry's path is fetched from both hosts and held against the stated
// size and hash. That makes four downloads for each manifest.
TEST_F(DevServiceUpdates, ManifestDescribesTheInstallersBothHostsServe) {
  for (const char* manifestHost : {"primary", "cdn"}) {
    const HttpResult answer = manifest(manifestHost);
    const auto read = readAsClient(*service_, answer.body);
    ASSERT_TRUE(read) << manifestHost << ": " << answer.body.toStdString();
    EXPECT_EQ(read->sequence, 3);
    ASSERT_TRUE(read->windows && read->linuxPackage) << answer.body.toStdString();
    EXPECT_EQ(read->windows->size, kSetupSize);
    EXPECT_EQ(read->linuxPackage->size, packageBytes().size());
    EXPECT_EQ(read->linuxPackage->sha256, QString::fromLatin1(sha256Hex(packageBytes())));

    // Pointers into the two optionals, which the assertion above has shown to be filled.
    for (const updates::UpdateInfo* entry : {&*read->windows, &*read->linuxPackage}) {
      const QUrl link(entry->url);
      // The link names the CDN whichever host gave out the manifest; the primary is reached below
      // by putting the link's path on its own base address.
      EXPECT_EQ(link.authority().toStdString(), service_->startLine().value("cdn", ""));
      QByteArray first;
      for (const char* host : {"primary", "cdn"}) {
        const HttpResult installer = client_->send("GET", url(host, link.path().toStdString()));
        ASSERT_EQ(installer.status, 200) << host << " " << link.path().toStdString();
        EXPECT_EQ(installer.header("Content-Type"), "application/octet-stream");
        EXPECT_EQ(installer.header("Content-Length").toLongLong(), entry->size);
        EXPECT_EQ(QString::fromLatin1(sha256Hex(installer.body)), entry->sha256) << host;
        // A default QByteArray is null, so the first host's body becomes the reference and the
        // second host's is compared with it.
        if (first.isNull()) first = installer.body;
        EXPECT_EQ(installer.body, first) << "the same bytes on " << host;
      }
    }
  }
  EXPECT_EQ(client_->send("GET", url("primary", "/dl/orvantis-0.1.0-setup.exe")).status, 404);
  EXPECT_EQ(client_->send("GET", url("subscription", kSetupPath)).status, 404) << "only the primary and the CDN";
}

// Lets a test publish a manifest that contradicts its installer: a stated hash or size is passed
// on as it stands, while the served bytes stay the same.
TEST_F(DevServiceUpdates, StatedHashSizeAndLinkWinOverTheServedBytes) {
  const std::string zeros(64, '0');
  const struct {
    const char* name;
    Json stated;
    std::string sha256;  // empty: of the served bytes
    qint64 size;
  } cases[] = {
      {"hash", {{"sha256", zeros}}, zeros, kSetupSize},
      {"size", {{"size", 12}}, "", 12},
      {"both", {{"sha256", zeros}, {"size", kSetupSize + 1}}, zeros, kSetupSize + 1},
  };
  // Taken before anything is published. The comparison at the end of each round also shows that
  // generating the same size again gives the same bytes.
  const QByteArray served = client_->send("GET", url("cdn", kSetupPath)).body;
  for (const auto& testCase : cases) {
    // A fresh copy for each case, so that a hash stated by one does not leak into the next.
    Json update = initialUpdate();
    // Merges into the entry, leaving path and `generate` alone. In "both" the manifest thus states
    // 70001 bytes while 70000 are served.
    update["windows"].update(testCase.stated);
    ASSERT_TRUE(control_->publishUpdate(update)) << testCase.name;
    const auto read = readAsClient(*service_, manifest().body);
    ASSERT_TRUE(read && read->windows) << testCase.name;
    EXPECT_EQ(read->windows->sha256->toStdString(),
              testCase.sha256.empty() ? sha256Hex(served).toStdString() : testCase.sha256)
        << testCase.name;
    EXPECT_EQ(read->windows->size, testCase.size) << testCase.name;
    EXPECT_EQ(client_->send("GET", url("cdn", kSetupPath)).body, served) << testCase.name << ": the bytes stay";
  }

  Json elsewhere = initialUpdate();
  elsewhere["windows"]["url"] = "https://downloads.example.test/setup.exe";
  ASSERT_TRUE(control_->publishUpdate(elsewhere));
  const HttpResult answer = manifest();
  // Read as plain JSON, because the client's reader refuses the whole manifest for this link, as
  // the last check expects.
  EXPECT_EQ(Json::parse(answer.body.toStdString())["windows"].value("url", ""),
            "https://downloads.example.test/setup.exe");
  EXPECT_FALSE(readAsClient(*service_, answer.body)) << "a link outside the client's update policy";
}

// Each step changes the initial update, publishes it and reads it back as a client that accepts no
// sequence below minimumSequence. Sequence 5 passes a minimum of 5, so equal is enough; 4 fails
// against 5 but passes against 0, which shows that the signature was not the cause. The last three
// steps separate the key named in the manifest from the key that signs: `key_id` alone also
// selects the signer, and `sign_with` overrides it.
TEST_F(DevServiceUpdates, PublishedUpdateReplacesTheManifest) {
  const struct {
    const char* name;
    Json change;
    std::int64_t minimumSequence;
    bool accepted;
  } steps[] = {
      {"newer", {{"sequence", 5}}, 5, true},
      {"older than the one accepted", {{"sequence", 4}}, 5, false},
      {"older, as such well signed", {{"sequence", 4}}, 0, true},
      {"signed with a key the client does not know", {{"sign_with", "foreign"}}, 0, false},
      {"rescue key", {{"key_id", "rescue"}}, 0, true},
      {"rescue key under the primary's id", {{"sign_with", "rescue"}}, 0, false},
      {"primary key under the rescue's id", {{"key_id", "rescue"}, {"sign_with", "primary"}}, 0, false},
  };
  for (const auto& step : steps) {
    Json update = initialUpdate();
    update.update(step.change);
    ASSERT_TRUE(control_->publishUpdate(update)) << step.name;
    const HttpResult answer = manifest("cdn");
    ASSERT_EQ(answer.status, 200) << step.name;
    const auto read = readAsClient(*service_, answer.body, step.minimumSequence);
    EXPECT_EQ(read.has_value(), step.accepted) << step.name << ": " << answer.body.toStdString();
    const Json served = Json::parse(answer.body.toStdString());
    // The manifest has to show the published values even where the client refuses it, so a refusal
    // cannot come from the service having served some other update.
    EXPECT_EQ(served.value("sequence", 0), update.value("sequence", 0)) << step.name;
    EXPECT_EQ(served.value("keyId", ""), update.value("key_id", "")) << step.name;
  }
}

// The expected links are bare paths, so a browser resolves them against the host that served the
// page, primary or CDN.
TEST_F(DevServiceUpdates, TheDownloadPageLinksThePublishedInstallersOnBothHosts) {
  for (const char* host : {"primary", "cdn"}) {
    const HttpResult page = client_->send("GET", url(host, "/download"));
    ASSERT_EQ(page.status, 200) << host;
    EXPECT_TRUE(page.header("Content-Type").startsWith("text/html")) << host;
    EXPECT_TRUE(page.body.contains(QByteArray("href=\"") + kSetupPath + "\"")) << page.body.toStdString();
    EXPECT_TRUE(page.body.contains(QByteArray("href=\"") + kPackagePath + "\"")) << page.body.toStdString();
  }
  ASSERT_TRUE(control_->publishUpdate(nullptr));
  EXPECT_TRUE(client_->send("GET", url("primary", "/download")).body.contains("No version is published."));
}

TEST_F(DevServiceUpdates, WithdrawnUpdateAndItsInstallersAreNotFound) {
  ASSERT_TRUE(control_->publishUpdate(nullptr));
  for (const char* host : {"primary", "cdn"}) {
    EXPECT_EQ(manifest(host).status, 404) << host;
    EXPECT_EQ(client_->send("GET", url(host, kSetupPath)).status, 404) << host;
  }
  // Withdrawing one entry must take its installer off the hosts while the manifest stays readable
  // for the other platform.
  Json windowsOnly = initialUpdate();
  windowsOnly.erase("linux");
  ASSERT_TRUE(control_->publishUpdate(windowsOnly));
  const auto read = readAsClient(*service_, manifest().body);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->linuxPackage);
  EXPECT_EQ(client_->send("GET", url("primary", kPackagePath)).status, 404) << "withdrawn with its entry";
}

// Sends the bodies as raw text, since some are not JSON at all and publishUpdate would reduce the
// refusal to a bool, losing the reason checked here.
TEST_F(DevServiceUpdates, MalformedUpdateIsRefusedWithItsReasonAndTheLastOneStays) {
  // Swaps only the Windows entry and keeps the initial Linux one, so the fault lies in the entry
  // under test. "one path for both" depends on this: its path collides with the Linux entry's.
  const auto withWindows = [](Json windows) {
    Json update = initialUpdate();
    update["windows"] = std::move(windows);
    return update.dump();
  };
  const struct {
    const char* name;
    std::string body;
    const char* reason;  // part of the refusal's detail
  } cases[] = {
      {"not JSON", "{sequence: 5", "JSON"},
      {"a list", "[]", "object or null"},
      {"sequence as text", R"({"sequence": "5"})", "sequence"},
      {"unknown member", R"({"sequence": 5, "android": {}})", "unknown update member: android"},
      {"unknown signing key", R"({"sign_with": "spare"})", "sign_with"},
      {"key id without a key", R"({"key_id": "spare"})", "names no key"},
      {"no installer bytes", withWindows({{"version", "0.3.0"}, {"path", kSetupPath}}), "exactly one of file"},
      {"file and generate", withWindows({{"path", kSetupPath}, {"generate", 5}, {"file", "/etc/hostname"}}),
       "exactly one of file"},
      {"unreadable file", withWindows({{"path", kSetupPath}, {"file", "/nonexistent/orvantis-setup.exe"}}),
       "cannot read /nonexistent/orvantis-setup.exe"},
      {"negative size", withWindows({{"path", kSetupPath}, {"generate", -1}}), "generate"},
      {"no path", withWindows({{"generate", 5}}), "missing path"},
      {"path outside /dl/", withWindows({{"path", "/setup.exe"}, {"generate", 5}}), "path"},
      {"path below /dl/", withWindows({{"path", "/dl/a/setup.exe"}, {"generate", 5}}), "path"},
      {"entry not an object", withWindows("setup.exe"), "must be an object"},
      {"one path for both", withWindows({{"path", kPackagePath}, {"generate", 5}}), "paths of their own"},
  };
  for (const auto& testCase : cases) {
    const HttpResult refused = control_->send("PUT", "/__control/update", testCase.body);
    EXPECT_EQ(refused.status, 400) << testCase.name;
    EXPECT_NE(refused.json().value("detail", "").find(testCase.reason), std::string::npos)
        << testCase.name << ": " << refused.body.toStdString();
  }
  // This client has the right CA but sends nothing to identify itself to the control host. Its
  // body, null, would withdraw the update if it were accepted, so the manifest read next also
  // shows that the refusal had no effect.
  TrustedClient stranger(service_->caPath());
  EXPECT_EQ(stranger.send("PUT", url("control", "/__control/update"), "null").status, 403);

  const auto read = readAsClient(*service_, manifest().body);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->sequence, 3);
  EXPECT_TRUE(read->linuxPackage);
}

// Starts a process of its own, so the suite's shared service is not touched. An installer that
// cannot be read has to stop the start and be named in the error output.
TEST_F(DevServiceUpdates, ServiceWithAnUnreadableInstallerDoesNotStart) {
  QTemporaryDir folder;
  QFile data(folder.filePath("data.json"));
  data.open(QIODevice::WriteOnly);
  data.write(R"({"update": {"windows": {"path": "/dl/setup.exe", "file": "/nonexistent/setup.exe"}}})");
  data.close();
  DevServiceProcess broken(ORVANTIS_DEVSERVICE_PROGRAM, {"--data", data.fileName()});
  EXPECT_FALSE(broken.ready());
  EXPECT_TRUE(broken.errorOutput().contains("cannot read /nonexistent/setup.exe"))
      << broken.errorOutput().toStdString();
}

TEST_F(DevServiceUpdates, PrimaryFailingAloneLeavesTheMirror) {
  // The rule names both host and route: the same path on the CDN and another path on the primary
  // must still answer.
  setFaults(std::string(R"([{"host": "primary", "route": ")") + kSetupPath + R"(", "status": 404}])");
  EXPECT_EQ(client_->send("GET", url("primary", kSetupPath)).status, 404);
  const HttpResult mirror = client_->send("GET", url("cdn", kSetupPath));
  EXPECT_EQ(mirror.status, 200);
  EXPECT_EQ(mirror.body.size(), kSetupSize);
  EXPECT_EQ(client_->send("GET", url("primary", kPackagePath)).status, 200) << "only that path fails";
}

// Uses a raw reader because an HTTP client would cut or reject a body that disagrees with its
// Content-Length. The limit of 1 << 20 bytes is above all finite bodies here, so those reads end
// by the peer closing or falling silent; only the endless one stops at its own limit, 350000. The
// slow case needs about 0.35 s for 70000 bytes at 200000 a second, well under the 1500 ms given to
// the reader.
TEST_F(DevServiceUpdates, BodyFaultsAsARawClientSeesThem) {
  const QByteArray real = client_->send("GET", url("cdn", kSetupPath)).body;
  ASSERT_EQ(real.size(), kSetupSize);
  const struct {
    const char* name;
    std::string fault;  // members added to the rule for the installer's path
    qint64 enough;      // the reader stops after that many body bytes
    // nullopt demands that the header be absent, not merely empty.
    std::optional<QByteArray> contentLength;
    qint64 bodySize;  // at least that many when the reader stopped itself
    RawAnswer::End end;
  } cases[] = {
      {"length longer than the body", R"("length": 70500)", 1 << 20, "70500", kSetupSize, RawAnswer::End::closed},
      {"length shorter than the body", R"("length": 100)", 1 << 20, "100", kSetupSize, RawAnswer::End::closed},
      {"no length", R"("length": "none")", 1 << 20, std::nullopt, kSetupSize, RawAnswer::End::closed},
      {"extra bytes, counted", R"("extra_bytes": 7)", 1 << 20, "70007", kSetupSize + 7, RawAnswer::End::closed},
      {"extra bytes beyond the announced length", R"("extra_bytes": 7, "length": 70000)", 1 << 20, "70000",
       kSetupSize + 7, RawAnswer::End::closed},
      {"stall after some bytes", R"("stall_after_bytes": 1000)", 1 << 20, "70000", 1000, RawAnswer::End::silent},
      {"stall before the last byte", R"("stall_after_bytes": 69999)", 1 << 20, "70000", 69999, RawAnswer::End::silent},
      {"endless", R"("endless": true)", 5 * kSetupSize, std::nullopt, 5 * kSetupSize, RawAnswer::End::enough},
      {"slow", R"("bytes_per_second": 200000)", 1 << 20, "70000", kSetupSize, RawAnswer::End::closed},
  };
  for (const auto& testCase : cases) {
    setFaults(std::string(R"([{"route": ")") + kSetupPath + R"(", )" + testCase.fault + "}]");
    const RawAnswer answer =
        rawGet(service_->caPath(), service_->startLine().value("primary", ""), kSetupPath, testCase.enough, 1500ms);
    EXPECT_EQ(answer.status(), 200) << testCase.name;
    EXPECT_EQ(answer.header("Content-Length"), testCase.contentLength) << testCase.name;
    if (testCase.end == RawAnswer::End::enough) {
      EXPECT_GE(answer.body.size(), testCase.bodySize) << testCase.name << ": a read may take more than asked";
    } else {
      EXPECT_EQ(answer.body.size(), testCase.bodySize) << testCase.name;
    }
    // Compares the common prefix, whichever side is shorter: after a stall at 1000 both sides are
    // 1000 bytes, and with 7 extra bytes the left side is cut to 70000 while real is taken whole.
    EXPECT_EQ(answer.body.left(kSetupSize), real.left(answer.body.size())) << testCase.name << ": the real bytes first";
    EXPECT_EQ(answer.end, testCase.end) << testCase.name;
  }
  ASSERT_TRUE(control_->clearFaults());
  const RawAnswer plain =
      rawGet(service_->caPath(), service_->startLine().value("cdn", ""), kSetupPath, 1 << 20, 1500ms);
  EXPECT_EQ(plain.header("Content-Length"), "70000");
  EXPECT_EQ(plain.body, real) << "the service still serves after an endless body";
}

}  // namespace
}  // namespace orvantis::testing
