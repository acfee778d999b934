/*
 * Picks a server option's label by trying its variant first and its protocol second, taking all
 * wording except a bare protocol name from the text table.
 */
#include "app/features/servers/server_option_label.h"

#include "app/core/l10n/texts.h"

namespace orvantis::servers {

using catalogue::ServerVariant;
using l10n::Text;

QString serverOptionLabel(const catalogue::ServerOption& option, const l10n::L& l) {
  if (option.variant() == ServerVariant::central) return l.text(Text::vlessViaCentralEntry);
  const bool legacy = option.variant() == ServerVariant::legacyPort;
  // Upper case serves the comparisons only; the fallback below shows the protocol in its own
  // spelling.
  const QString protocol = option.protocol().toUpper();
  // Hysteria2 on a legacy port passes this by and ends as the protocol name plus the suffix.
  if (protocol == u"HYSTERIA2" && !legacy) return l.text(Text::hysteria2Fast);
  if (protocol == u"VLESS" || protocol == u"REALITY") {
    return legacy ? l.text(Text::vlessLegacyPort) : l.text(Text::vlessMain);
  }
  return legacy ? option.protocol() + l.text(Text::legacyPortSuffix) : option.protocol();
}

}  // namespace orvantis::servers
