#pragma once
// The headers that tell the service which device downloads a subscription
// (it counts devices against the plan's limit by the installation id).

#include <QByteArray>
#include <QList>
#include <utility>

#include "app/core/platform/platform_services.h"

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::account {

inline constexpr const char* kHwidPreference = "orvantis.device.hwid";

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// x-hwid, x-device-os, x-ver-os and x-device-model (UTF-8). The installation
// id (16 random bytes, unpadded base64url) is made on first use and kept in
// the preferences; a kept value is sent whatever its shape.
HeaderList deviceIdentityHeaders(PreferencesStore& preferences, const platform::DeviceInfo& device);

}  // namespace orvantis::account
