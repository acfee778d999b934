/*
 * Turns an update entry into a verified installer on disk by trying the entry's address and then
 * its twin on the other host. download() checks the metadata, makes an attempt folder and hands
 * each candidate to streamInstaller, which checks size and hash while writing a ".partial" file;
 * the final name is given only after that call returns normally. A local token joins the caller's
 * cancel with the overall time limit, so either one ends both the running transfer and the loop.
 * If the loop ends without a complete file, the folder is removed before the error is thrown.
 */
#include "app/core/updates/bounded_update_downloader.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <optional>

#include "app/core/network/own_requests.h"
#include "app/core/security_boundaries/url_policy.h"
#include "app/core/updates/installer_stream.h"

namespace orvantis::updates {
namespace {

// download() dereferences both optionals without asking again, so this check has to come first.
// The size may be 1 up to and including the maximum. The digest must be lower-case because it is
// later compared as text with toHex() output; an upper-case one is refused here instead of failing
// after a full download.
bool hasValidMetadata(const UpdateInfo& entry) {
  static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
  return entry.size && *entry.size >= 1 && *entry.size <= kMaximumInstallerBytes && entry.sha256 &&
         hex.match(*entry.sha256).hasMatch();
}

// The same URL on the other host: the mirror keeps every path of the site.
std::optional<QString> mirrorOf(const QString& url, const ServiceHosts& hosts) {
  // The closing slash belongs to the prefix, so a longer host name that merely begins with this
  // one does not match.
  const QString site = QStringLiteral("https://") + hosts.siteDomain + QLatin1Char('/');
  const QString cdn = QStringLiteral("https://") + hosts.cdn + QLatin1Char('/');
  if (url.startsWith(site, Qt::CaseInsensitive)) return cdn + url.mid(site.size());
  if (url.startsWith(cdn, Qt::CaseInsensitive)) return site + url.mid(cdn.size());
  return std::nullopt;
}

}  // namespace

QString installerFileName(const QString& url) {
  // QUrl::path() leaves out any query, so "/files/app-2.1.exe?x=1" gives "setup.exe".
  const QString path = QUrl(url).path();
  return QStringLiteral("setup") + path.mid(path.lastIndexOf(QLatin1Char('.')));
}

BoundedUpdateDownloader::BoundedUpdateDownloader(api::TlsSource tls, ServiceHosts hosts, DownloadLimits limits)
    : tlsSource_(std::move(tls)), hosts_(std::move(hosts)), limits_(limits) {}

QNetworkAccessManager& BoundedUpdateDownloader::managerFor() {
  if (!manager_) {
    manager_ = std::make_unique<QNetworkAccessManager>();
    network::bypassSystemProxy(*manager_);
  }
  return *manager_;
}

QStringList BoundedUpdateDownloader::candidateUrls(const QString& url) const {
  QStringList candidates;
  const std::optional<QString> mirror = mirrorOf(url, hosts_);
  // The entry's own address comes first, which makes the mirror a fallback. If both hosts are
  // configured alike, the mirror equals the address and is dropped. The list can be empty;
  // download() then ends with `response`.
  for (const std::optional<QString>& candidate : {std::optional<QString>(url), mirror}) {
    if (candidate && !candidates.contains(*candidate) && security::UrlPolicy::update(*candidate, hosts_)) {
      candidates.append(*candidate);
    }
  }
  return candidates;
}

QCoro::Task<UpdateArtifact> BoundedUpdateDownloader::download(UpdateInfo entry, const CancelToken& cancel,
                                                              DownloadProgress progress, QString temporaryDirectory) {
  // Both refusals come before the folder is made, so they leave nothing to remove.
  if (!hasValidMetadata(entry)) throw UpdateDownloadError(UpdateDownloadFailure::invalidMetadata);
  if (cancel.isCancelled()) throw UpdateDownloadError(UpdateDownloadFailure::cancelled);

  const QString folder = createAttemptFolder(temporaryDirectory);
  const QString finalFile = QDir(folder).filePath(installerFileName(entry.url));
  const QString partialFile = finalFile + QStringLiteral(".partial");

  // The caller's cancel and the total time both end the download through one token.
  CancelToken stop;
  // Both endings cancel `stop`, so this flag is what tells a timeout from the caller's cancel. It
  // is set before stop.cancel(), because whoever reacts to that signal may already ask for the
  // reason.
  bool timedOut = false;
  QTimer total;
  total.setSingleShot(true);
  QObject::connect(&total, &QTimer::timeout, &stop, [&] {
    timedOut = true;
    stop.cancel();
  });
  QObject::connect(&cancel, &CancelToken::cancelled, &stop, &CancelToken::cancel);
  // Started once, before the loop: the candidates share this time, they do not get it anew.
  total.start(limits_.total);

  const auto cancelledOrTimedOut = [&]() -> std::optional<UpdateDownloadFailure> {
    if (timedOut) return UpdateDownloadFailure::timeout;
    if (stop.isCancelled()) return UpdateDownloadFailure::cancelled;
    return std::nullopt;
  };

  std::optional<UpdateDownloadError> firstFailure;
  std::optional<UpdateDownloadFailure> endedBy;
  bool complete = false;
  bool fileFailed = false;
  if (!tls_) tls_ = tlsSource_();
  for (const QString& url : candidateUrls(entry.url)) {
    if ((endedBy = cancelledOrTimedOut())) break;
    // NewOnly refuses an existing file, so the remains of the previous candidate must go first.
    QFile::remove(partialFile);
    QFile file(partialFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      // A local file problem would meet the mirror too, so the loop ends here.
      fileFailed = true;
      break;
    }
    bool streamed = false;
    try {
      auto streaming =
          streamInstaller(managerFor(), QUrl(url), *tls_, file, {*entry.size, *entry.sha256}, stop, progress, limits_);
      co_await std::move(streaming);
      streamed = true;
    } catch (const UpdateDownloadError& error) {
      // The stream reports `cancelled` for a timeout as well, since it only sees `stop`. The
      // cancelledOrTimedOut() call below then replaces it with `timeout` where that was the cause.
      if (error.failure() == UpdateDownloadFailure::cancelled) endedBy = error.failure();
      // The first host's failure is kept, so a later one from the mirror does not hide it.
      if (!firstFailure && error.failure() != UpdateDownloadFailure::cancelled) firstFailure = error;
    } catch (const std::exception&) {
      // No answer from this host; the mirror may still give one.
    }
    // Closed before the rename or the removal, because Windows can refuse both while the file is
    // open.
    file.close();
    if (streamed) {
      complete = QFile::rename(partialFile, finalFile);
      fileFailed = !complete;
      break;
    }
    QFile::remove(partialFile);
    if (const auto ended = cancelledOrTimedOut()) endedBy = ended;
    if (endedBy) break;
  }
  total.stop();

  if (complete) co_return UpdateArtifact{finalFile, folder};
  removeAttemptFolder(folder);
  // The order decides what the caller learns: a cancel or timeout outranks a file error, which
  // outranks a host's failure. If neither host answered, nothing was recorded and `response` is
  // thrown.
  if (endedBy) throw UpdateDownloadError(*endedBy);
  if (fileFailed) throw std::runtime_error("the update file could not be written");
  if (firstFailure) throw *firstFailure;
  throw UpdateDownloadError(UpdateDownloadFailure::response);
}

}  // namespace orvantis::updates
