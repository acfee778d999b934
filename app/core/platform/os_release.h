#pragma once
// The freedesktop KEY=value files that name the system (/etc/os-release) and
// the computer (/etc/machine-info).

#include <QByteArray>
#include <QString>

#include "app/core/platform/platform_services.h"

namespace orvantis::platform {

// The value of `key`, unquoted and unescaped as the shell would; empty when absent.
QString releaseFileValue(const QByteArray& contents, const char* key);

// The distribution the way people name it: PRETTY_NAME as the product name,
// or else NAME with VERSION_ID as its version. Leaves the computer name alone.
DeviceInfo distributionOf(const QByteArray& osRelease);

}  // namespace orvantis::platform
