#pragma once
// Downloads the installer an update entry names and holds it to every promise
// of the signed entry: exactly `size` bytes, the SHA-256 `sha256`, only from
// the entry's URL or its mirror on the other update host, both under the
// update URL policy. Hard limits: 512 MiB, 15 s to connect, 30 s without
// data, 600 s for the whole download. No redirects, no compression; the file
// streams to disk and is hashed on the way, whatever its size.

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/api/api_transport.h"
#include "app/core/foundation/cancel_token.h"
#include "app/core/updates/update_attempt_folder.h"
#include "app/core/updates/update_download_error.h"
#include "app/core/updates/update_info.h"

namespace orvantis::updates {

inline constexpr std::int64_t kMaximumInstallerBytes = 512LL * 1024 * 1024;

struct DownloadLimits {
  std::chrono::milliseconds connect{std::chrono::seconds(15)};
  std::chrono::milliseconds idle{std::chrono::seconds(30)};
  std::chrono::milliseconds total{std::chrono::seconds(600)};
};

// Bytes received so far and the bytes expected.
using DownloadProgress = std::function<void(qint64 received, qint64 expected)>;

class BoundedUpdateDownloader {
 public:
  BoundedUpdateDownloader(api::TlsSource tls, ServiceHosts hosts, DownloadLimits limits = {});

  // The verified installer in a fresh attempt folder inside
  // `temporaryDirectory`. Throws UpdateDownloadError, or another error when
  // the folder or the file could not be written; a failed download leaves
  // no folder behind.
  QCoro::Task<UpdateArtifact> download(UpdateInfo entry, const CancelToken& cancel, DownloadProgress progress,
                                       QString temporaryDirectory);

  // The entry's URL and its mirror on the other update host, those the
  // update URL policy takes, without repeats.
  QStringList candidateUrls(const QString& url) const;

 private:
  QNetworkAccessManager& managerFor();

  api::TlsSource tlsSource_;
  ServiceHosts hosts_;
  DownloadLimits limits_;
  std::optional<QSslConfiguration> tls_;
  std::unique_ptr<QNetworkAccessManager> manager_;
};

// The installer's file name in the attempt folder: "setup" and the kind of
// the URL's file (".exe", ".deb").
QString installerFileName(const QString& url);

}  // namespace orvantis::updates
