/*
 * Maps each connection error to a localized sentence. Only a failed core start and a failed
 * connection append the detail, and it passes through redactSensitive before the switch, so new
 * cases should use extra and not detail.
 */
#include "app/features/home/vpn_error_text.h"

#include "app/core/foundation/redaction.h"
#include "app/core/l10n/texts.h"

namespace orvantis::home {

using l10n::Text;

QString vpnErrorText(vpn::VpnError error, const std::optional<QString>& detail, const l10n::L& l) {
  // The core's and the plugin's words may quote a configuration.
  const QString extra = redactSensitive(detail.value_or(QString()));
  switch (error) {
    case vpn::VpnError::noServerSelected:
      return l.text(Text::chooseServerFirst);
    case vpn::VpnError::coreNotReady:
      return l.text(Text::coreNotReady);
    case vpn::VpnError::permissionDenied:
      return l.text(Text::vpnPermissionRequired);
    case vpn::VpnError::serverSilent:
      return l.text(Text::serverDidNotRespond);
    case vpn::VpnError::adBlockUnavailable:
      return l.text(Text::couldNotLoadAdblock);
    case vpn::VpnError::coreStartFailed:
      return l.text(Text::couldNotStartCorePrefix) + extra;
    case vpn::VpnError::connectFailed:
      // Without a detail a complete sentence is used, as the prefix is meant to have words after
      // it.
      if (!detail) return l.text(Text::couldNotConnect);
      return l.text(Text::couldNotConnectPrefix) + extra;
    case vpn::VpnError::stopFailed:
      return l.text(Text::retryDisconnectAdvice);
  }
  // Reached only by a value that no case names; the error text is then empty.
  return {};
}

}  // namespace orvantis::home
