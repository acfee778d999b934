#pragma once
// One GET of an installer, streamed into an open file chunk by chunk and
// hashed on the way, held to the size and SHA-256 it must have.

#include <QCoroTask>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QUrl>

#include "app/core/foundation/cancel_token.h"
#include "app/core/updates/bounded_update_downloader.h"

namespace orvantis::updates {

struct InstallerExpectation {
  qint64 size = 0;
  QString sha256;  // lower-case hex
};

// Throws UpdateDownloadError: `response` for a status outside 2xx (redirects
// included), `oversized`/`truncated` when the announced length or the bytes
// that came differ from the size, `checksum`, `timeout` when connecting or a
// wait for data ran out, `cancelled` once `stop` is cancelled. A network
// failure without an answer throws std::runtime_error. `file` is open for
// writing and empty.
QCoro::Task<> streamInstaller(QNetworkAccessManager& manager, QUrl url, QSslConfiguration tls, QFile& file,
                              InstallerExpectation expected, const CancelToken& stop, DownloadProgress progress,
                              DownloadLimits limits);

}  // namespace orvantis::updates
