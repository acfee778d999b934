/*
 * Parses a served manifest with the client's own parser, giving it the CDN host and both update
 * keys from the service's start line.
 */
#include "tests/tools/devservice/client_manifest.h"

namespace orvantis::testing {

std::optional<updates::UpdateManifest> readAsClient(const DevServiceProcess& service, const QByteArray& manifest,
                                                    std::int64_t minimumSequence) {
  const ServiceHosts hosts{.cdn = QString::fromStdString(service.startLine().value("cdn", "")),
                           .siteDomain = QStringLiteral("site.orvantis.test")};
  const nlohmann::json keys = service.startLine()["update_keys"];
  // A primary or rescue key absent from the printed object becomes empty text instead of throwing.
  const updates::UpdateKeys serviceKeys{.primary = keys.value("primary", ""), .rescue = keys.value("rescue", "")};
  return updates::UpdateManifest::parseSecure(QString::fromUtf8(manifest), minimumSequence, serviceKeys, hosts);
}

}  // namespace orvantis::testing
