#pragma once
// Reading a server's display name: its location, protocol word and variant.
//
// Subscriptions name servers like "🇩🇪 Германия VLESS Reality запасной":
// a place, then protocol words, then a variant word. Only the end of the
// name is read, right to left, so a place name is never taken apart.

#include <QString>

#include <optional>

#include "app/core/catalogue/server_option.h"
#include "app/core/share_links/share_link_entry.h"

namespace orvantis::catalogue {

// The remark trimmed, or the address when the remark is blank.
QString serverName(const links::ShareLinkEntry& entry);

struct SplitServerName {
  QString base;                                   // the location name the server is grouped under
  std::optional<QString> protocol;                // from the right-most protocol word, if any
  ServerVariant variant = ServerVariant::normal;  // from the right-most variant word
};

// Variant words ("старый порт", "old port", "запасной", "alternate",
// "через центр") and protocol words ("VLESS", "Reality", "ws", "hy2", ...)
// are taken off the end while they keep coming; a variant word that would be
// the whole name stays, and so does the last remaining word. A trailing word
// made only of separators ("|", "-", "—", "/", ...) goes too, so
// "Германия | VLESS" groups with "Германия VLESS".
SplitServerName splitServerName(const QString& name);

}  // namespace orvantis::catalogue
