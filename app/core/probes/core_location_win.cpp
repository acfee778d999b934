#include "app/core/probes/core_location.h"

namespace orvantis::probes {

QString coreProgramName() { return QStringLiteral("xray.exe"); }

}  // namespace orvantis::probes
