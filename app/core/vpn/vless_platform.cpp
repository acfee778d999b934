/*
 * Gives plugins without a delay measurement the answer "none".
 */
#include "app/core/vpn/vless_platform.h"

namespace orvantis::vpn {

QCoro::Task<std::optional<int>> VlessPlatform::connectedServerDelay(QString) { co_return std::nullopt; }

}  // namespace orvantis::vpn
