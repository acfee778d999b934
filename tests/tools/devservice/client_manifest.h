#pragma once
// A served update manifest read with the client's own rules, against the
// keys and the CDN host the running service printed.

#include <QByteArray>
#include <cstdint>
#include <optional>

#include "app/core/updates/update_manifest.h"
#include "tests/tools/devservice/devservice_process.h"

namespace orvantis::testing {

// The site's domain of a real build is not the API host: the installer must
// be on a host the client's update policy takes whatever the site is.
std::optional<updates::UpdateManifest> readAsClient(const DevServiceProcess& service, const QByteArray& manifest,
                                                    std::int64_t minimumSequence = 0);

}  // namespace orvantis::testing
