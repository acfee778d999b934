#pragma once
// Fetches the signed update manifest: the site's host first, then the CDN
// host, over HTTPS without following redirects, each body capped at 64 KiB.

#include <QCoroTask>

#include <cstdint>
#include <optional>

#include "app/core/api/api_transport.h"
#include "app/core/updates/update_manifest.h"

namespace orvantis::updates {

inline constexpr qint64 kManifestBodyLimit = 64 * 1024;

struct ManifestFetch {
  std::optional<UpdateManifest> manifest;
  // Some host answered with a 2xx status, whatever its body held: a refused
  // document then means someone served an untrusted manifest.
  bool answered = false;
  bool fromCdn = false;  // the manifest came from the CDN host
};

// `transport` refuses redirects and caps bodies at kManifestBodyLimit (see
// manifestTransport). Failures are debug lines; never throws.
QCoro::Task<ManifestFetch> fetchManifest(api::ApiTransport& transport, ServiceHosts hosts, std::int64_t minimumSequence,
                                         UpdateKeys keys);

// 8 s to connect, 15 s to receive, bodies capped.
std::unique_ptr<api::ApiTransport> manifestTransport(api::TlsSource tls);

}  // namespace orvantis::updates
