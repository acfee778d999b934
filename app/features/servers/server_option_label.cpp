#include "app/features/servers/server_option_label.h"

#include "app/core/l10n/words.h"

namespace orvantis::servers {

using catalogue::ServerVariant;
using l10n::words;

QString serverOptionLabel(const catalogue::ServerOption& option, bool russian) {
  if (option.variant() == ServerVariant::central)
    return words(russian, "VLESS — via central entry", "VLESS — через центр");
  const bool legacy = option.variant() == ServerVariant::legacyPort;
  const QString protocol = option.protocol().toUpper();
  if (protocol == u"HYSTERIA2" && !legacy) return words(russian, "Hysteria2 — fast", "Hysteria2 — быстрый");
  if (protocol == u"VLESS" || protocol == u"REALITY") {
    return legacy ? words(russian, "VLESS — legacy port", "VLESS — старый порт")
                  : words(russian, "VLESS — main", "VLESS — основной");
  }
  return legacy ? option.protocol() + words(russian, " — legacy port", " — старый порт") : option.protocol();
}

}  // namespace orvantis::servers
