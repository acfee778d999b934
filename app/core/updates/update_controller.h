#pragma once
// Finds out whether a newer build exists and installs it: a check shortly
// after start and then at most hourly against the signed manifest, the offer
// on the home banner and the settings row, and the bounded download handed
// to the installer. Remembers the newest manifest sequence it accepted (a
// replayed older manifest is refused) and the build the person skipped.

#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "app/core/api/api_transport.h"
#include "app/core/foundation/cancel_token.h"
#include "app/core/platform/platform_services.h"
#include "app/core/updates/bounded_update_downloader.h"
#include "app/core/updates/system_installer.h"
#include "app/core/updates/update_install_runtime.h"
#include "app/core/updates/update_manifest.h"
#include "app/core/updates/update_snapshot.h"

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::updates {

inline constexpr char kLastCheckKey[] = "orvantis.update.lastCheck";
inline constexpr char kSequenceKey[] = "orvantis.update.sequence";
inline constexpr char kSkippedKey[] = "orvantis.update.skipped";

struct UpdateSetup {
  ServiceHosts hosts = builtInServiceHosts();
  UpdateKeys keys = UpdateKeys::fromBuildSettings();
  api::TlsSource tls;
  UpdatePlatform platform = kThisSystemsPlatform;
  QString temporaryDirectory;
  DownloadLimits limits{};
  std::function<qint64()> nowMs;  // defaults to the system clock
  std::function<bool(const QString&)> openExternal;
  std::chrono::milliseconds disconnectLimit{std::chrono::seconds(3)};
};

class UpdateController : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kCheckInterval{std::chrono::hours(1)};

  // `preferences` and `runtime` outlive the controller. Publishes `idle`,
  // starts the hourly timer and, once the running build is known, checks.
  UpdateController(PreferencesStore& preferences, UpdateInstallRuntime& runtime, UpdateSetup setup,
                   std::function<platform::PackageInfo()> package = platform::packageInfo);
  ~UpdateController() override;

  const UpdateSnapshot& snapshot() const { return snapshot_; }
  // Empty until the package information was read.
  const QString& runningVersion() const { return runningVersion_; }

  // `force`: also offer a skipped or dismissed build. `ignoreInterval`: check
  // even within the hour since the last verified manifest.
  QCoro::Task<> check(bool force = false, bool ignoreInterval = false);
  void dismiss();
  void skip();
  void openDownloadPage();
  QCoro::Task<> install();
  void cancelInstall();

 signals:
  void changed();

 private:
  void publish(UpdateSnapshot snapshot);
  bool installRunning() const { return installToken_ != nullptr; }
  std::optional<UpdateInfo> entryOf(const UpdateManifest& manifest) const;

  PreferencesStore& preferences_;
  UpdateInstallRuntime& runtime_;
  UpdateSetup setup_;
  std::unique_ptr<api::ApiTransport> manifestTransport_;
  BoundedUpdateDownloader downloader_;
  UpdateSnapshot snapshot_;
  QTimer hourly_;
  std::int64_t runningBuild_ = 0;
  QString runningVersion_;
  std::optional<std::int64_t> dismissedBuild_;
  bool lastFromCdn_ = false;
  std::shared_ptr<CancelToken> installToken_;
  bool committed_ = false;
};

}  // namespace orvantis::updates
