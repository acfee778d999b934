/*
 * Chooses the text shown for an option from its variant first and its protocol second, in English
 * or Russian. The protocol is upper-cased only for comparing, so the fallback keeps the label's
 * own spelling, such as "gRPC".
 */
#include "app/core/catalogue/server_labels.h"

namespace orvantis::catalogue {
namespace {

QString pick(LabelLanguage language, const char16_t* english, const char16_t* russian) {
  return QString::fromUtf16(language == LabelLanguage::russian ? russian : english);
}

}  // namespace

QString serverOptionLabel(const ServerOption& option, LabelLanguage language) {
  // Tested before the protocol, so a central option gets this label whatever its protocol is.
  if (option.variant() == ServerVariant::central) {
    return pick(language, u"VLESS — via central entry", u"VLESS — через центр");
  }
  const bool legacy = option.variant() == ServerVariant::legacyPort;
  const QString protocol = option.protocol().toUpper();
  if (protocol == u"HYSTERIA2" && !legacy) return pick(language, u"Hysteria2 — fast", u"Hysteria2 — быстрый");
  if (protocol == u"VLESS" || protocol == u"REALITY") {
    return legacy ? pick(language, u"VLESS — legacy port", u"VLESS — старый порт")
                  : pick(language, u"VLESS — main", u"VLESS — основной");
  }
  // A legacy Hysteria2 option also ends here, as "Hysteria2 — legacy port".
  return legacy ? option.protocol() + pick(language, u" — legacy port", u" — старый порт") : option.protocol();
}

}  // namespace orvantis::catalogue
