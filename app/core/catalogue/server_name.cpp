/*
 * Splits a display name into location, protocol and variant by taking known words off its end. Two
 * helpers each remove one piece and report whether they did; splitServerName() repeats them until
 * neither finds anything, and what remains is the location. Since reading goes from right to left,
 * the first protocol and the first variant found are kept, and later ones are removed without
 * effect.
 */
#include "app/core/catalogue/server_name.h"

#include <QStringList>

#include <array>
#include <utility>

namespace orvantis::catalogue {
namespace {

struct SuffixWord {
  QStringView word;
  ServerVariant variant;
};

// Tried in this order; the first that ends the name is taken off.
constexpr std::array<SuffixWord, 5> kSuffixWords{{
    {u"старый порт", ServerVariant::legacyPort},
    {u"old port", ServerVariant::legacyPort},
    {u"запасной", ServerVariant::alternate},
    {u"alternate", ServerVariant::alternate},
    {u"через центр", ServerVariant::central},
}};

struct ProtocolWord {
  QStringView word;
  QStringView label;
};

// Compared with the output of protocolKey(), so a word here may hold only a-z and 0-9. The whole
// key must match: "wss" is not "ws".
constexpr std::array<ProtocolWord, 8> kProtocolWords{{
    {u"hysteria2", u"Hysteria2"},
    {u"hysteria", u"Hysteria2"},
    {u"hy2", u"Hysteria2"},
    {u"xhttp", u"XHTTP"},
    {u"reality", u"Reality"},
    {u"vless", u"VLESS"},
    {u"ws", u"WebSocket"},
    {u"grpc", u"gRPC"},
}};

constexpr QStringView kSeparators = u"|-–—/\\·•:,;";

QStringList splitWords(const QString& text) {
  QStringList words;
  QString word;
  for (const QChar c : text) {
    if (c.isSpace()) {
      if (!word.isEmpty()) words.append(std::exchange(word, {}));
    } else {
      word.append(c);
    }
  }
  // The last word has no space after it to close it.
  if (!word.isEmpty()) words.append(word);
  return words;
}

// Lower case with everything but a-z and 0-9 removed, so "(VLESS)" and
// "Hysteria2🚀" still count.
QString protocolKey(const QString& word) {
  QString key;
  for (const QChar c : word.toLower()) {
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) key.append(c);
  }
  return key;
}

std::optional<QString> protocolLabel(const QString& word) {
  const QString key = protocolKey(word);
  for (const ProtocolWord& entry : kProtocolWords) {
    if (key == entry.word) return entry.label.toString();
  }
  return std::nullopt;
}

// An empty word would count as a separator, but splitWords() produces none.
bool isSeparator(const QString& word) {
  for (const QChar c : word) {
    if (!kSeparators.contains(c)) return false;
  }
  return true;
}

// Takes one variant word off the end of s; false when none ends it.
bool takeSuffix(QString& s, SplitServerName& result) {
  for (const SuffixWord& suffix : kSuffixWords) {
    // The strict size test keeps a name such as "запасной" whole instead of leaving an empty
    // location.
    if (suffix.word.size() < s.size() && s.endsWith(suffix.word, Qt::CaseInsensitive)) {
      if (result.variant == ServerVariant::normal) result.variant = suffix.variant;
      s = s.left(s.size() - suffix.word.size()).trimmed();
      return true;
    }
  }
  return false;
}

// Takes the last word off s when it is a protocol word or a separator.
bool takeProtocolWord(QString& s, SplitServerName& result) {
  QStringList words = splitWords(s);
  // At least one word must remain as the location: a server named just "VLESS" has the base
  // "VLESS" and no protocol from its name.
  if (words.size() < 2) return false;
  const std::optional<QString> label = protocolLabel(words.last());
  if (!label && !isSeparator(words.last())) return false;
  // In "Германия VLESS Reality" the word "Reality" is met first and stays the protocol; "VLESS" is
  // then only removed.
  if (label && !result.protocol) result.protocol = label;
  words.removeLast();
  s = words.join(u' ');
  return true;
}

}  // namespace

QString serverName(const links::ShareLinkEntry& entry) {
  const QString remark = QString::fromStdString(entry.remark).trimmed();
  return remark.isEmpty() ? QString::fromStdString(entry.address) : remark;
}

SplitServerName splitServerName(const QString& name) {
  SplitServerName result;
  QString s = name.trimmed();
  // Ends because each successful step shortens s. "Германия | VLESS запасной" loses "запасной"
  // (alternate), then "VLESS" (protocol), then "|", and leaves "Германия". The variant is tried
  // first because "старый порт" spans two words, which the word-by-word step could not take off.
  while (takeSuffix(s, result) || takeProtocolWord(s, result)) {
  }
  result.base = std::move(s);
  return result;
}

}  // namespace orvantis::catalogue
