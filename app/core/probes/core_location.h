#pragma once
// Where the application finds the core for its measurements: next to the
// program, as the plugin looks for it.

#include <QString>

#include <optional>

namespace orvantis::probes {

// The core program's file name on this system.
QString coreProgramName();

// `xray` (`xray.exe` on Windows) in `applicationFolder`, else in its "xray"
// subfolder; none when neither exists.
std::optional<QString> findProbeCore(const QString& applicationFolder);

}  // namespace orvantis::probes
