#pragma once
// The protocol label a share link's scheme stands for, for servers whose
// name carries no protocol word.

#include <QString>

namespace orvantis::catalogue {

// "vless" -> "VLESS", "ss" -> "Shadowsocks", "hy2" -> "Hysteria2", ...;
// an unknown scheme in upper case; "—" for a link without a scheme.
QString protocolFromUrl(const QString& url);

}  // namespace orvantis::catalogue
