#pragma once
// Where and how the API client talks to the service: the primary and CDN
// hosts (host or host:port, both https under /api/v1/public), the service's
// public name for the no-connection message, its sealing key, the trust and
// the time-outs. A build has exactly one set (`fromBuildSettings`); tests
// give the local service's own.

#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <chrono>
#include <string>

namespace orvantis::api {

struct ApiSettings {
  QString primaryHost;
  QString cdnHost;
  QString serviceDomain;
  // 43 characters of unpadded base64url.
  std::string sealingPublicKey;
  // A CA certificate trusted next to the system's; empty: the system's only.
  QString extraCaFile;
  std::chrono::milliseconds connectTimeout{15000};
  std::chrono::milliseconds receiveTimeout{20000};

  // The build's values; the extra CA only in builds for the local service.
  static ApiSettings fromBuildSettings();

  QUrl primaryBase() const { return baseOf(primaryHost); }
  QUrl cdnBase() const { return baseOf(cdnHost); }
  static QUrl baseOf(const QString& host);

  // The system's CAs plus the extra CA file, when one is given.
  QSslConfiguration tls() const;
};

}  // namespace orvantis::api
