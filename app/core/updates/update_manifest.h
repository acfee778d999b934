#pragma once
// The signed update manifest (`/updates.json`): which builds are on offer,
// trusted only when its Ed25519 signature verifies with one of the build's
// two update keys over the canonical JSON form of the manifest without its
// signature, and when its sequence has not gone back.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/foundation/service_hosts.h"
#include "app/core/updates/update_info.h"

namespace orvantis::updates {

// The two verification keys, 32 bytes each in base64url, by key id.
struct UpdateKeys {
  std::string primary;
  std::string rescue;

  static UpdateKeys fromBuildSettings();
};

struct UpdateManifest {
  std::int64_t sequence = 0;
  std::optional<UpdateInfo> windows;       // path ends in ".exe"
  std::optional<UpdateInfo> linuxPackage;  // path ends in ".deb"

  // None for anything but a manifest of version 2 with a sequence of at
  // least `minimumSequence` (and above 0), a valid entry for every present
  // platform and at least one, and a signature that verifies. Never throws.
  static std::optional<UpdateManifest> parseSecure(const QString& text, std::int64_t minimumSequence,
                                                   const UpdateKeys& keys = UpdateKeys::fromBuildSettings(),
                                                   const ServiceHosts& hosts = builtInServiceHosts());
};

}  // namespace orvantis::updates
