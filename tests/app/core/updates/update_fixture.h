#pragma once
// One local service per suite publishing a Linux package and a Windows
// installer, and per test fresh preferences, a fresh temporary folder and an
// update controller on the service's hosts and keys, with a runtime that
// records what an install hands over instead of installing it.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/core/foundation/preferences_store.h"
#include "app/core/updates/update_controller.h"
#include "tests/tools/devservice/devservice_process.h"
#include "tests/tools/devservice/service_control.h"

namespace orvantis::testing {

inline constexpr const char* kPackagePath = "/dl/orvantis_0.3.0_amd64.deb";
inline constexpr const char* kSetupPath = "/dl/orvantis-0.3.0-setup.exe";

class RecordingRuntime : public updates::UpdateInstallRuntime {
 public:
  QCoro::Task<> disconnect() override;
  // Done with the file, as the package manager is.
  QCoro::Task<bool> launch(QString installer, QString sha256, qint64 size) override;
  void quit() override { ++quits; }

  int disconnects = 0;
  int quits = 0;
  struct Launch {
    QString file;
    QString sha256OfTheFile;  // as read at the hand-over
    qint64 size = 0;
    int folderMode = 0;  // permission bits of the file's folder
  };
  std::optional<Launch> launched;
};

class UpdateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // sequence 3, key "primary", build 3 of 0.3.0 for Linux and Windows.
  static nlohmann::ordered_json baselineUpdate();
  static QByteArray packageBytes();
  static QString packageSha256();

  void publish(const nlohmann::ordered_json& update);
  void setFaults(const std::string& faults);
  int count(const std::string& entry) const { return control_->count(entry); }

  ServiceHosts hosts() const;
  updates::UpdateKeys keys() const;
  updates::UpdateSetup setup(updates::DownloadLimits limits = {});

  // A controller of running build `build`, after its start-up check.
  updates::UpdateController& start(const QString& build = QStringLiteral("1"), updates::DownloadLimits limits = {});
  // Runs `task` to its end in the event loop.
  void run(QCoro::Task<> task);
  // Whatever is left in the temporary folder.
  QStringList leftovers() const;
  // "code/stage" of the updater's records since the test began, oldest first;
  // empty when they do not all share one incident.
  std::vector<std::string> updaterRecords() const;

  static DevServiceProcess* service_;
  static QTemporaryDir* suiteFolder_;
  std::unique_ptr<ServiceControl> control_;
  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<QTemporaryDir> temporary_;
  std::unique_ptr<PreferencesStore> preferences_;
  RecordingRuntime runtime_;
  std::unique_ptr<updates::UpdateController> controller_;
  qint64 now_ = 1'800'000'000'000;
  qint64 diagnosticsAtStart_ = 0;
  QStringList opened_;
};

}  // namespace orvantis::testing
