/*
 * Asks the hosts in turn and returns the first manifest that parseSecure() accepts with the given
 * minimum sequence, keys and hosts. A failed request, a status outside 2xx or a refused body leads
 * on to the next host. The result keeps "nobody answered" apart from "an answer was refused".
 */
#include "app/core/updates/manifest_fetch.h"

#include <QUrl>

#include "app/core/foundation/debug_log.h"
#include "app/core/foundation/redaction.h"

namespace orvantis::updates {

QCoro::Task<ManifestFetch> fetchManifest(api::ApiTransport& transport, ServiceHosts hosts, std::int64_t minimumSequence,
                                         UpdateKeys keys) {
  ManifestFetch result;
  for (const QString& host : {hosts.siteDomain, hosts.cdn}) {
    // When both settings name the same host, it counts as the site.
    const bool cdn = host == hosts.cdn && host != hosts.siteDomain;
    const QUrl url(QStringLiteral("https://") + host + QStringLiteral("/updates.json"));
    const QString shownUrl = redactSensitive(url.toString(), hosts);
    std::optional<QString> failure;
    api::ApiExchange exchange;
    try {
      auto request = transport.send(api::ApiRequest{.method = "GET", .url = url}, nullptr);
      exchange = co_await std::move(request);
    } catch (const std::exception& error) {
      failure = QString::fromUtf8(error.what());
    }
    if (failure) {
      debugLine(QStringLiteral("манифест с ") + shownUrl + QStringLiteral(" не взялся: ") +
                redactSensitive(*failure, hosts));
      continue;
    }
    if (exchange.status < 200 || exchange.status > 299) continue;
    // Stays true for the whole run: if the site's body is refused and the CDN is unreachable, the
    // caller still learns of an answer.
    result.answered = true;
    result.fromCdn = cdn;
    result.manifest = UpdateManifest::parseSecure(QString::fromUtf8(exchange.body), minimumSequence, keys, hosts);
    if (result.manifest) co_return result;
    debugLine(QStringLiteral("манифест с ") + shownUrl + QStringLiteral(" не разобрался, пробуем запасной"));
  }
  // A refused body from the CDN may have set this, but no manifest came from there.
  result.fromCdn = false;
  co_return result;
}

std::unique_ptr<api::ApiTransport> manifestTransport(api::TlsSource tls) {
  auto transport =
      std::make_unique<api::ApiTransport>(std::move(tls), std::chrono::seconds(8), std::chrono::seconds(15));
  transport->setBodyLimit(kManifestBodyLimit);
  return transport;
}

}  // namespace orvantis::updates
