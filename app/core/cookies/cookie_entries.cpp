/*
 * Converts the jar's maps and host index to compact JSON and back. Encoding and decoding share
 * PathCookiesObject and PathCookiesOf, so a host's entry has the same shape as one domain's value
 * inside the domains entry. Decoding never reports an error: absent or malformed text ends as an
 * empty container.
 */
#include "app/core/cookies/cookie_entries.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace orvantis::cookies {
namespace {

// An absent, malformed or differently shaped text yields a value whose toObject() or toArray() is
// empty, so the decoders need no error branch.
QJsonValue Parse(const std::optional<QString>& text) {
  if (!text) return {};
  const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
  if (document.isObject()) return document.object();
  if (document.isArray()) return document.array();
  return {};
}

QString Compact(const QJsonDocument& document) {
  return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

QJsonObject PathCookiesObject(const PathCookies& cookies) {
  QJsonObject paths;
  for (const auto& [path, byName] : cookies) {
    QJsonObject names;
    for (const auto& [name, cookie] : byName) names.insert(name, cookie.serialized());
    paths.insert(path, names);
  }
  return paths;
}

PathCookies PathCookiesOf(const QJsonObject& paths) {
  PathCookies cookies;
  for (auto path = paths.begin(); path != paths.end(); ++path) {
    const QJsonObject names = path->toObject();
    for (auto name = names.begin(); name != names.end(); ++name) {
      if (std::optional<StoredCookie> cookie = StoredCookie::parse(name->toString())) {
        // The path's map is created only once a cookie has parsed. A path whose cookies are all
        // unreadable therefore leaves no empty entry, and callers can test the result with
        // empty().
        cookies[path.key()].insert_or_assign(name.key(), std::move(*cookie));
      }
    }
  }
  return cookies;
}

}  // namespace

QString encodePathCookies(const PathCookies& cookies) {
  return Compact(QJsonDocument(PathCookiesObject(cookies)));
}

PathCookies decodePathCookies(const std::optional<QString>& text) {
  return PathCookiesOf(Parse(text).toObject());
}

QString encodeDomains(const CookieMap& domains) {
  QJsonObject object;
  for (const auto& [domain, cookies] : domains) object.insert(domain, PathCookiesObject(cookies));
  return Compact(QJsonDocument(object));
}

CookieMap decodeDomains(const std::optional<QString>& text) {
  const QJsonObject object = Parse(text).toObject();
  CookieMap domains;
  for (auto domain = object.begin(); domain != object.end(); ++domain) {
    PathCookies cookies = PathCookiesOf(domain->toObject());
    // Keeps the jar's rule that a domain key has at least one cookie under it.
    if (!cookies.empty()) domains.insert_or_assign(domain.key(), std::move(cookies));
  }
  return domains;
}

QString encodeIndex(const QSet<QString>& hosts) {
  QStringList sorted(hosts.begin(), hosts.end());
  // QSet has no defined order; sorting gives equal sets equal text.
  std::sort(sorted.begin(), sorted.end());
  return Compact(QJsonDocument(QJsonArray::fromStringList(sorted)));
}

QStringList decodeIndex(const std::optional<QString>& text) {
  QStringList hosts;
  for (const QJsonValue& host : Parse(text).toArray()) {
    // Skips items that cannot name a host: ["a.example", 5] gives just "a.example". Duplicates are
    // kept.
    if (host.isString() && !host.toString().isEmpty()) hosts.append(host.toString());
  }
  return hosts;
}

}  // namespace orvantis::cookies
