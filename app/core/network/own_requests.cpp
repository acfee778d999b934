/*
 * Prepares TLS trust and proxy use for the application's own requests. A CA file named by the
 * build settings is added to Qt's default configuration, and callers of buildTls receive copies of
 * one finished result.
 */
#include "app/core/network/own_requests.h"

#include <QNetworkProxy>
#include <QSslCertificate>

#include "app/core/build_settings/build_settings.h"

namespace orvantis::network {

QString buildExtraCaFile() {
  // Where the build does not allow an extra CA, a configured path is ignored.
  if constexpr (!ORVANTIS_EXTRA_CA_ALLOWED) return {};
  const std::string_view file = build_settings::kExtraCaFile;
  return QString::fromUtf8(file.data(), static_cast<qsizetype>(file.size()));
}

QSslConfiguration tlsTrusting(const QString& extraCaFile) {
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  if (!extraCaFile.isEmpty()) configuration.addCaCertificates(QSslCertificate::fromPath(extraCaFile));
  return configuration;
}

QSslConfiguration buildTls() {
  // Built on the first call and then kept, so later changes to the file or to Qt's default
  // configuration have no effect here.
  static const QSslConfiguration configuration = tlsTrusting(buildExtraCaFile());
  return configuration;
}

void bypassSystemProxy(QNetworkAccessManager& client) { client.setProxy(QNetworkProxy(QNetworkProxy::NoProxy)); }

}  // namespace orvantis::network
