/*
 * Fills the settings from the constants compiled into the build and derives base URLs and the TLS
 * configuration from them.
 */
#include "app/core/api/api_settings.h"

#include "app/core/build_settings/build_settings.h"
#include "app/core/network/own_requests.h"

namespace orvantis::api {
namespace {

// The length is passed along because a string_view need not end in a null byte.
QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

}  // namespace

ApiSettings ApiSettings::fromBuildSettings() {
  ApiSettings settings;
  settings.primaryHost = text(build_settings::kPrimaryApiHost);
  settings.cdnHost = text(build_settings::kCdnHost);
  settings.serviceDomain = text(build_settings::kSiteDomain);
  settings.sealingPublicKey = std::string(build_settings::kSealingPublicKey);
  settings.extraCaFile = network::buildExtraCaFile();
  return settings;
}

QUrl ApiSettings::baseOf(const QString& host) { return QUrl(QStringLiteral("https://%1/api/v1/public").arg(host)); }

QSslConfiguration ApiSettings::tls() const { return network::tlsTrusting(extraCaFile); }

}  // namespace orvantis::api
