/*
 * Drives an update from the check to the hand-over and publishes each step as a snapshot. check()
 * fetches the manifest and offers its entry if the build is newer and not declined; install()
 * downloads it, disconnects, launches the installer and quits. Both are coroutines that can
 * outlive the controller, so they test a QPointer after each wait before touching members. A
 * shared token stands for the current install, and `committed_` marks the point after which it can
 * no longer be cancelled.
 */
#include "app/core/updates/update_controller.h"

#include <QDateTime>
#include <QPointer>

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/async_helpers.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/security_boundaries/url_policy.h"
#include "app/core/updates/manifest_fetch.h"

namespace orvantis::updates {
namespace {

void record(DiagnosticCode code, DiagnosticStage stage, const DiagnosticOperation& operation,
            std::exception_ptr error = nullptr) {
  Diagnostics::current().record(DiagnosticSource::updater, code,
                                {.stage = stage, .error = std::move(error), .operation = operation});
}

struct FailureOutcome {
  DiagnosticCode code;
  std::optional<UpdateFailure> failure;  // none: the offer returns
  bool withError = true;
};

// Rethrows to get the type back. Errors other than UpdateDownloadError, such as those from
// launching, fall through to the last line. Only a wrong checksum gets a failure of its own; the
// other download errors are shown as generic.
FailureOutcome outcomeOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const UpdateDownloadError& error) {
    switch (error.failure()) {
      case UpdateDownloadFailure::cancelled:
        return {DiagnosticCode::stopped, std::nullopt, false};
      case UpdateDownloadFailure::timeout:
        return {DiagnosticCode::timeout, UpdateFailure::generic};
      case UpdateDownloadFailure::invalidMetadata:
      case UpdateDownloadFailure::oversized:
      case UpdateDownloadFailure::truncated:
        return {DiagnosticCode::rejected, UpdateFailure::generic};
      case UpdateDownloadFailure::checksum:
        return {DiagnosticCode::rejected, UpdateFailure::checksum};
      case UpdateDownloadFailure::response:
        return {DiagnosticCode::failed, UpdateFailure::generic};
    }
  } catch (...) {
  }
  return {DiagnosticCode::failed, UpdateFailure::generic};
}

// Unreadable text gives 0, so an entry with a positive build then counts as newer.
std::int64_t buildNumberOf(const QString& text) {
  bool ok = false;
  const qint64 build = text.toLongLong(&ok);
  return ok ? build : 0;
}

}  // namespace

UpdateController::UpdateController(PreferencesStore& preferences, UpdateInstallRuntime& runtime, UpdateSetup setup,
                                   std::function<platform::PackageInfo()> package)
    : preferences_(preferences),
      runtime_(runtime),
      setup_(std::move(setup)),
      manifestTransport_(manifestTransport(setup_.tls)),
      downloader_(setup_.tls, setup_.hosts, setup_.limits) {
  if (!setup_.nowMs) setup_.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
  hourly_.setInterval(kCheckInterval);
  connect(&hourly_, &QTimer::timeout, this, [this] { check(); });
  hourly_.start();
  // The package information is read after the first picture, then the
  // start-up check runs whatever the hour says.
  QTimer::singleShot(0, this, [this, package = std::move(package)] {
    const platform::PackageInfo info = package();
    runningVersion_ = info.version;
    runningBuild_ = buildNumberOf(info.buildNumber);
    emit changed();
    // Ignores the interval but is not forced, so a skipped build stays hidden.
    check(false, true);
  });
}

UpdateController::~UpdateController() {
  hourly_.stop();
  // install() holds its own share of the token, so it can still see the cancel after this object
  // has gone.
  if (installToken_) installToken_->cancel();
}

void UpdateController::publish(UpdateSnapshot snapshot) {
  // Listeners hear only of real changes, not of a repeated state.
  if (snapshot == snapshot_) return;
  snapshot_ = std::move(snapshot);
  emit changed();
}

std::optional<UpdateInfo> UpdateController::entryOf(const UpdateManifest& manifest) const {
  return setup_.platform == UpdatePlatform::windows ? manifest.windows : manifest.linuxPackage;
}

QCoro::Task<> UpdateController::check(bool force, bool ignoreInterval) {
  const UpdateStage stage = snapshot_.stage;
  // A check publishes its own stages and would overwrite those of an install or of another check.
  if (installRunning() || stage == UpdateStage::checking || stage == UpdateStage::downloading ||
      stage == UpdateStage::ready) {
    co_return;
  }
  const qint64 now = setup_.nowMs();
  if (!force && !ignoreInterval) {
    qint64 lastCheck = preferences_.getInt(QLatin1String(kLastCheckKey)).value_or(0);
    // A time in the future (a clock set back, a copied profile) would hold
    // off every check until it passes.
    if (lastCheck > now) lastCheck = 0;
    // With no stored time the difference is the whole clock value, so the first check goes ahead.
    if (now - lastCheck < kCheckInterval.count()) co_return;
  }
  // Published before the first wait, so a second call finds `checking` and returns.
  publish({.stage = UpdateStage::checking});

  const std::int64_t storedSequence = preferences_.getInt(QLatin1String(kSequenceKey)).value_or(0);
  QPointer<UpdateController> self(this);
  auto fetching = fetchManifest(*manifestTransport_, setup_.hosts, storedSequence, setup_.keys);
  const ManifestFetch fetched = co_await std::move(fetching);
  if (!self) co_return;
  if (!fetched.manifest) {
    // An answer without an acceptable manifest is shown as untrusted, while silence goes back to
    // the empty state. Neither stores a check time, so the interval does not delay the next
    // attempt.
    publish(fetched.answered ? UpdateSnapshot{.stage = UpdateStage::failed, .failure = UpdateFailure::untrusted}
                             : UpdateSnapshot{});
    co_return;
  }
  // The stored number only rises. It is the minimum for the next fetch, so lowering it would let
  // an older manifest back in.
  if (fetched.manifest->sequence > storedSequence) {
    preferences_.setInt(QLatin1String(kSequenceKey), fetched.manifest->sequence);
  }
  preferences_.setInt(QLatin1String(kLastCheckKey), setup_.nowMs());
  lastFromCdn_ = fetched.fromCdn;

  const std::optional<UpdateInfo> entry = entryOf(*fetched.manifest);
  const std::optional<qint64> skipped = preferences_.getInt(QLatin1String(kSkippedKey));
  // A skipped build is remembered in the preferences, a dismissed one only in this object. Both
  // match one exact build: after skipping 120, build 121 is offered again. A forced check or a
  // mandatory entry overrides both.
  const bool declined =
      !force && entry && !entry->mandatory && (entry->build == skipped || entry->build == dismissedBuild_);
  if (!entry || runningBuild_ >= entry->build || declined) {
    publish({});
    co_return;
  }
  publish({.stage = UpdateStage::available, .entry = entry});
}

void UpdateController::dismiss() {
  if (installRunning() || snapshot_.stage == UpdateStage::downloading) return;
  // This may be a mandatory entry too; the next check offers that one again.
  dismissedBuild_ = snapshot_.entry ? std::optional<std::int64_t>(snapshot_.entry->build) : std::nullopt;
  publish({});
}

void UpdateController::skip() {
  if (installRunning() || !snapshot_.entry || snapshot_.entry->mandatory) return;
  preferences_.setInt(QLatin1String(kSkippedKey), snapshot_.entry->build);
  publish({});
}

void UpdateController::openDownloadPage() {
  // Uses the host that served the last accepted manifest, since that one was reachable.
  const QString host = lastFromCdn_ ? setup_.hosts.cdn : setup_.hosts.siteDomain;
  if (setup_.openExternal) setup_.openExternal(QStringLiteral("https://") + host + QStringLiteral("/download"));
}

void UpdateController::cancelInstall() {
  // Once the launch has begun a cancel is ignored, because the installer may already be running.
  if (installToken_ && !committed_ && !installToken_->isCancelled()) installToken_->cancel();
}

QCoro::Task<> UpdateController::install() {
  // A failed snapshot keeps its entry, so calling this again from there is a retry.
  if (!snapshot_.entry || installRunning() || snapshot_.stage == UpdateStage::ready) co_return;
  const UpdateInfo entry = *snapshot_.entry;
  if (!security::UrlPolicy::update(entry.url, setup_.hosts)) {
    publish({.stage = UpdateStage::failed, .entry = entry, .failure = UpdateFailure::generic});
    co_return;
  }
  const DiagnosticOperation operation;
  auto token = std::make_shared<CancelToken>();
  // The local share keeps the token alive while the download refers to it. The member shows which
  // attempt is current, and progress from an older one is dropped by comparing the two.
  installToken_ = token;
  committed_ = false;
  publish({.stage = UpdateStage::downloading, .entry = entry});
  record(DiagnosticCode::started, DiagnosticStage::request, operation);
  record(DiagnosticCode::started, DiagnosticStage::write, operation);

  QPointer<UpdateController> self(this);
  const auto progress = [this, self, token, entry](qint64 received, qint64 expected) {
    // `self` is tested first, before any member is read. The last test prevents a division by
    // zero; 512 of 2048 bytes gives 0.25.
    if (!self || installToken_ != token || token->isCancelled() || expected <= 0) return;
    publish({.stage = UpdateStage::downloading,
             .entry = entry,
             .progress = std::clamp(double(received) / double(expected), 0.0, 1.0)});
  };
  std::optional<UpdateArtifact> artifact;
  std::exception_ptr failure;
  try {
    auto downloading = downloader_.download(entry, *token, progress, setup_.temporaryDirectory);
    artifact = co_await std::move(downloading);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) {
    // Nobody else knows of the finished file any more, so it is removed here.
    if (artifact) artifact->cleanup();
    co_return;
  }
  // A cancel can arrive when the download has already succeeded, or during the disconnect, and
  // then no exception tells of it. This turns it into the same failure a cancelled download gives;
  // it is asked after both waits.
  const auto cancelledMeanwhile = [&] {
    if (!failure && token->isCancelled()) {
      failure = std::make_exception_ptr(UpdateDownloadError(UpdateDownloadFailure::cancelled));
    }
  };
  if (!failure) record(DiagnosticCode::succeeded, DiagnosticStage::write, operation);
  cancelledMeanwhile();

  if (!failure) {
    publish({.stage = UpdateStage::ready, .entry = entry, .progress = 1});
    // A connection that does not stop in time does not hold the update back.
    auto stopping = runtime_.disconnect();
    const Bounded<void> stopped = co_await withTimeout(std::move(stopping), setup_.disconnectLimit);
    if (!self) co_return;
    if (stopped.timedOut || stopped.error) {
      record(DiagnosticCode::failed, DiagnosticStage::disconnect, operation,
             stopped.error ? stopped.error
                           : std::make_exception_ptr(std::runtime_error("disconnect before the update timed out")));
    }
    cancelledMeanwhile();
  }

  bool fileInUse = false;
  if (!failure) {
    // No wait lies between the last cancel test and this line, so a cancel is either seen there or
    // ignored from here on.
    committed_ = true;
    try {
      // Both optionals are set, because download() refuses an entry without them.
      auto launching = runtime_.launch(artifact->file, *entry.sha256, *entry.size);
      fileInUse = co_await std::move(launching);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self) co_return;
  }
  if (!failure) {
    record(DiagnosticCode::succeeded, DiagnosticStage::request, operation);
    // An installer that still runs from its file needs the folder to stay.
    if (!fileInUse) artifact->cleanup();
    try {
      runtime_.quit();
    } catch (...) {
      // Only recorded: the installer has been handed over, so the update is not reported as
      // failed.
      record(DiagnosticCode::failed, DiagnosticStage::operation, operation, std::current_exception());
    }
    co_return;
  }

  const FailureOutcome outcome = outcomeOf(failure);
  record(outcome.code, DiagnosticStage::write, operation, outcome.withError ? failure : nullptr);
  if (artifact) artifact->cleanup();
  // Token and flag are reset before publish(), so a listener that reacts to the change finds the
  // attempt over.
  if (installToken_ == token) installToken_.reset();
  committed_ = false;
  // A cancel brings the offer back; other failures are shown together with the entry.
  publish(outcome.failure ? UpdateSnapshot{.stage = UpdateStage::failed, .entry = entry, .failure = outcome.failure}
                          : UpdateSnapshot{.stage = UpdateStage::available, .entry = entry});
}

}  // namespace orvantis::updates
