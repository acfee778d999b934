/*
 * Reads one line of text as an IPv4 network or a host name and returns its canonical form. The
 * text is first sorted by shape: four numbers in range must pass the strict network check and are
 * not tried as a name if they fail it. Everything else has to pass as a host name.
 */
#include "app/core/bypass/bypass_entry.h"

#include <QRegularExpression>
#include <QStringList>

namespace orvantis::bypass {
namespace {

// Four dot-separated numbers 0–255 before any "/": written as an address.
bool looksLikeAddress(const QString& text) {
  const QStringList parts = text.section(QLatin1Char('/'), 0, 0).split(QLatin1Char('.'));
  if (parts.size() != 4) return false;
  for (const QString& part : parts) {
    bool number = false;
    const int value = part.toInt(&number);
    if (!number || value < 0 || value > 255) return false;
  }
  return true;
}

std::optional<QString> canonicalNetwork(const QString& text) {
  static const QRegularExpression shape(
      QStringLiteral(R"(^(0|[1-9]\d{0,2})\.(0|[1-9]\d{0,2})\.(0|[1-9]\d{0,2})\.(0|[1-9]\d{0,2})(?:/([1-9]\d?))?$)"));
  const QRegularExpressionMatch match = shape.match(text);
  if (!match.hasMatch()) return std::nullopt;
  quint32 address = 0;
  for (int group = 1; group <= 4; ++group) {
    const int octet = match.captured(group).toInt();
    if (octet > 255) return std::nullopt;
    address = address << 8 | static_cast<quint32>(octet);
  }
  const int prefix = match.captured(5).isEmpty() ? 32 : match.captured(5).toInt();
  if (prefix < 8 || prefix > 32) return std::nullopt;
  const quint32 mask = prefix == 32 ? ~quint32{0} : ~(~quint32{0} >> prefix);
  if ((address & ~mask) != 0) return std::nullopt;
  return text.section(QLatin1Char('/'), 0, 0) + QStringLiteral("/") + QString::number(prefix);
}

bool isHostName(const QString& text) {
  // A label has 1 to 63 characters and no hyphen at either end. Capitals do not match, so the text
  // must be lower-cased beforehand.
  static const QRegularExpression label(QStringLiteral(R"(^[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?$)"));
  if (text.isEmpty() || text.size() > 253) return false;
  const QStringList labels = text.split(QLatin1Char('.'));
  // A single label, such as "localhost", is refused.
  if (labels.size() < 2) return false;
  bool named = false;  // all-digit labels alone would be a mistyped address
  for (const QString& part : labels) {
    if (!label.match(part).hasMatch()) return false;
    bool number = false;
    part.toLongLong(&number);
    named = named || !number;
  }
  return named;
}

}  // namespace

std::optional<BypassEntry> readBypassEntry(const QString& text) {
  const QString entry = text.trimmed().toLower();
  if (looksLikeAddress(entry)) {
    const std::optional<QString> network = canonicalNetwork(entry);
    if (!network) return std::nullopt;
    return BypassEntry{BypassEntry::Kind::network, *network};
  }
  // A fully qualified name's final dot names the same host.
  const QString name = entry.endsWith(QLatin1Char('.')) ? entry.chopped(1) : entry;
  // Only one final dot has been removed, so "example.com.." still has an empty label and fails.
  if (!isHostName(name)) return std::nullopt;
  return BypassEntry{BypassEntry::Kind::hostName, name};
}

}  // namespace orvantis::bypass
