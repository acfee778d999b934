#pragma once
// How the servers screen names an option inside its location group.

#include <QString>

#include "app/core/catalogue/server_option.h"
#include "app/core/l10n/texts.h"

namespace orvantis::servers {

// "VLESS — main", "Hysteria2 — fast", "VLESS — legacy port", "VLESS — via
// central entry", or the bare protocol (with " — legacy port" when it is one).
QString serverOptionLabel(const catalogue::ServerOption& option, const l10n::L& l);

}  // namespace orvantis::servers
