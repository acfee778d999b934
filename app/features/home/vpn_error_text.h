#pragma once
// The words of a failed connection as the home screen shows them.

#include <QString>

#include <optional>

#include "app/core/l10n/texts.h"
#include "app/core/vpn/vpn_snapshot.h"

namespace orvantis::home {

// `detail`, the core's or the plugin's own words, follows the sentence with
// every secret it may quote redacted.
QString vpnErrorText(vpn::VpnError error, const std::optional<QString>& detail, const l10n::L& l);

}  // namespace orvantis::home
