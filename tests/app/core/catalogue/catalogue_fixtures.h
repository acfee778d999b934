#pragma once
// Entries and subscription texts for the catalogue tests.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

#include "app/core/catalogue/server_grouping.h"
#include "app/core/share_links/share_link_entry.h"

namespace orvantis::catalogue::testing {

inline const ServiceHosts kHosts{.primary = QStringLiteral("api.orvantis.test"),
                                 .cdn = QStringLiteral("cdn.orvantis.test")};

inline links::ShareLinkEntry entry(std::string remark, std::string url, std::string address = "203.0.113.1") {
  return {.url = std::move(url), .remark = std::move(remark), .address = std::move(address), .port = 443, .config = {}};
}

// A vless link the share-link parser accepts; uuid tells credentials apart.
inline std::string vlessLink(const QString& remark, const std::string& host = "203.0.113.1",
                             const std::string& uuid = "b831381d-6324-4d53-ad4f-8cda48b30811") {
  return "vless://" + uuid + "@" + host + ":443?encryption=none&security=tls&sni=example.org&type=tcp#" +
         remark.toUtf8().toPercentEncoding().toStdString();
}

inline std::string lines(std::initializer_list<std::string> links) {
  std::string text;
  for (const std::string& link : links) text += link + "\n";
  return text;
}

// Path-key parts joined the way keys join them, with U+0000.
inline QString joined(std::initializer_list<QStringView> parts) {
  QString text;
  bool first = true;
  for (const QStringView part : parts) {
    if (!std::exchange(first, false)) text += QChar(u'\0');
    text += part;
  }
  return text;
}

}  // namespace orvantis::catalogue::testing

// Readable failure messages; the NUL inside path keys shows as "␀".
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << QString(text).replace(QChar(u'\0'), QChar(u'␀')).toStdString() << '"';
}
