/*
 * Answers with no delay for implementations that do not override the measurement.
 */
#include "app/core/vpn/core_platform.h"

namespace orvantis::vpn {

QCoro::Task<std::optional<int>> CorePlatform::connectedServerDelay(QString) { co_return std::nullopt; }

}  // namespace orvantis::vpn
