#include "tests/app/core/updates/update_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/text_digest.h"

#include "app/core/network/own_requests.h"
#include "tests/app/core/api/service_settings.h"
#include "tests/app/core/api/settle.h"
#include "tests/support/event_loop_waits.h"

namespace orvantis::testing {

DevServiceProcess* UpdateTest::service_ = nullptr;
QTemporaryDir* UpdateTest::suiteFolder_ = nullptr;

QCoro::Task<> RecordingRuntime::disconnect() {
  ++disconnects;
  co_return;
}

// Reads the hash and the folder's permissions at the moment of the launch, so a test can check
// them later even if the file is gone by then.
QCoro::Task<bool> RecordingRuntime::launch(QString installer, QString, qint64 size) {
  QFile file(installer);
  file.open(QIODevice::ReadOnly);
  struct stat folder {};
  ::stat(QFile::encodeName(QFileInfo(installer).absolutePath()).constData(), &folder);
  launched = Launch{installer, sha256Hex(file.readAll()), size, static_cast<int>(folder.st_mode & 0777)};
  co_return false;
}

QByteArray UpdateTest::packageBytes() {
  QByteArray bytes = "!<arch>\ndebian-binary   ";
  // Fills the package with a fixed pattern, the low byte of i * 13 + 5: 5 for i = 0, 252 for 19,
  // and 265 - 256 = 9 for 20. Repeated calls give the same bytes, so the hash matches the file
  // written for the service.
  for (int i = 0; i < 40000; ++i) bytes += static_cast<char>(i * 13 + 5);
  return bytes;
}

QString UpdateTest::packageSha256() { return sha256Hex(packageBytes()); }

// Needs the suite folder, since the linux entry names the package file inside it.
nlohmann::ordered_json UpdateTest::baselineUpdate() {
  return {{"sequence", 3},
          {"key_id", "primary"},
          {"linux",
           {{"version", "0.3.0"},
            {"build", 3},
            {"path", kPackagePath},
            {"notes", "Faster connects"},
            {"file", suiteFolder_->filePath(QStringLiteral("package.deb")).toStdString()}}},
          {"windows", {{"version", "0.3.0"}, {"build", 3}, {"path", kSetupPath}, {"generate", 4096}}}};
}

void UpdateTest::SetUpTestSuite() {
  suiteFolder_ = new QTemporaryDir;
  QFile package(suiteFolder_->filePath(QStringLiteral("package.deb")));
  package.open(QIODevice::WriteOnly);
  package.write(packageBytes());
  package.close();
  QFile data(suiteFolder_->filePath(QStringLiteral("data.json")));
  data.open(QIODevice::WriteOnly);
  // The package is already written and closed at this point, and this file is closed before the
  // service that receives its name is started.
  data.write(QByteArray::fromStdString(nlohmann::ordered_json{{"update", baselineUpdate()}}.dump()));
  data.close();
  service_ = new DevServiceProcess(ORVANTIS_DEVSERVICE_PROGRAM, {QStringLiteral("--data"), data.fileName()});
}

void UpdateTest::TearDownTestSuite() {
  // The process goes first, because its data file and package lie in the folder deleted next.
  delete std::exchange(service_, nullptr);
  delete std::exchange(suiteFolder_, nullptr);
}

void UpdateTest::SetUp() {
  ASSERT_TRUE(service_->ready()) << service_->errorOutput().toStdString();
  control_ = std::make_unique<ServiceControl>(*service_);
  ASSERT_TRUE(control_->reset());
  publish(baselineUpdate());
  folder_ = std::make_unique<QTemporaryDir>();
  // Kept apart from the preferences folder, so that leftovers() sees just what an update leaves
  // behind.
  temporary_ = std::make_unique<QTemporaryDir>();
  preferences_ = std::make_unique<PreferencesStore>(folder_->filePath(QStringLiteral("preferences.json")));
  // Diagnostics are shared by the whole process; this mark lets updaterRecords() skip events from
  // before the test.
  diagnosticsAtStart_ = Diagnostics::current().revision();
}

void UpdateTest::TearDown() {
  // The controller goes before the preferences and the runtime it refers to. Resetting an empty
  // pointer does nothing, so a test may call this itself and have it run again at its end.
  controller_.reset();
  if (service_->ready()) control_->reset();
}

void UpdateTest::publish(const nlohmann::ordered_json& update) { ASSERT_TRUE(control_->publishUpdate(update)); }

void UpdateTest::setFaults(const std::string& faults) {
  ASSERT_EQ(control_->send("POST", "/__control/faults", faults).status, 200) << faults;
}

ServiceHosts UpdateTest::hosts() const { return siteHostsOf(*service_); }

updates::UpdateKeys UpdateTest::keys() const {
  const nlohmann::json& keys = service_->startLine()["update_keys"];
  return {.primary = keys.value("primary", ""), .rescue = keys.value("rescue", "")};
}

updates::UpdateSetup UpdateTest::setup(updates::DownloadLimits limits) {
  const QString ca = QString::fromStdString(service_->caPath());
  return {.hosts = hosts(),
          .keys = keys(),
          .tls = [ca] { return network::tlsTrusting(ca); },
          .platform = updates::UpdatePlatform::linuxPackage,
          .temporaryDirectory = temporary_->path(),
          .limits = limits,
          .nowMs = [this] { return now_; },
          .openExternal =
              [this](const QString& link) {
                // Notes the link and reports success without opening a browser.
                opened_.append(link);
                return true;
              }};
}

updates::UpdateController& UpdateTest::start(const QString& build, updates::DownloadLimits limits) {
  controller_ = std::make_unique<updates::UpdateController>(*preferences_, runtime_, setup(limits), [build] {
    return platform::PackageInfo{QStringLiteral("0.1.0"), build};
  });
  const bool checked = spinUntil(
      [this] {
        // Both conditions are needed: before the check begins the stage is not yet "checking", so
        // the stage alone could end the wait too early.
        return !controller_->runningVersion().isEmpty() &&
               controller_->snapshot().stage != updates::UpdateStage::checking;
      },
      std::chrono::seconds(40));
  EXPECT_TRUE(checked) << "the start-up check did not end";
  return *controller_;
}

void UpdateTest::run(QCoro::Task<> task) { settle(std::move(task)); }

std::vector<std::string> UpdateTest::updaterRecords() const {
  const std::vector<std::string> ring = Diagnostics::current().events();
  const auto fresh = static_cast<std::size_t>(Diagnostics::current().revision() - diagnosticsAtStart_);
  std::vector<std::string> records;
  std::set<std::string> incidents;
  // Starts at the first event newer than the mark: with 5 new ones in a ring of 200 that is index
  // 195. The minimum keeps the unsigned subtraction from wrapping when more events arrived than
  // the ring holds.
  for (std::size_t i = ring.size() - std::min(fresh, ring.size()); i < ring.size(); ++i) {
    const nlohmann::json record = nlohmann::json::parse(ring[i]);
    if (record.value("source", "") != "updater") continue;
    records.push_back(record.value("code", "") + "/" + record.value("stage", ""));
    incidents.insert(record.value("incident", ""));
  }
  // Records of one test must share a single incident. With more than one the list comes back
  // empty, so a test that expects records fails.
  return incidents.size() <= 1 ? records : std::vector<std::string>{};
}

QStringList UpdateTest::leftovers() const {
  // Hidden entries are listed too, so a leftover dot file does not go unnoticed.
  return QDir(temporary_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

}  // namespace orvantis::testing
