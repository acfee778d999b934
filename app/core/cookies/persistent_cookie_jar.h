#pragma once
// The session's cookie jar: RFC 6265 matching (host-only and domain cookies,
// paths, expiry, Secure), session cookies kept like persistent ones, and
// every change written through to its storage:
//   ".domains"  JSON {domain: {path: {name: stored cookie}}} of domain cookies
//   ".index"    JSON list of the hosts that have host-only cookies
//   host        JSON {path: {name: stored cookie}} of that host's cookies
// Storage failures surface as CookieJarError. One caller at a time: the
// session manager serialises every use.

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QNetworkCookie>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>

#include "app/core/cookies/cookie_storage.h"
#include "app/core/cookies/stored_cookie.h"

namespace orvantis::cookies {

// path → name → cookie
using PathCookies = std::map<QString, std::map<QString, StoredCookie>>;
// domain (or host) → its cookies
using CookieMap = std::map<QString, PathCookies>;

class PersistentCookieJar {
 public:
  using Clock = std::function<QDateTime()>;

  static inline const QString kIndexKey = QStringLiteral(".index");
  static inline const QString kDomainsKey = QStringLiteral(".domains");

  explicit PersistentCookieJar(CookieStorage& storage, Clock now = &QDateTime::currentDateTimeUtc);

  // The cookies to send to `url`, longest path first, then oldest first.
  // Loads the jar on first use; drops expired cookies from memory.
  QCoro::Task<QList<QNetworkCookie>> loadForRequest(QUrl url);
  // Takes the cookies an answer from `url` set; ignores those the rules
  // refuse, and an expired one deletes its stored namesake.
  QCoro::Task<> saveFromResponse(QUrl url, QList<QNetworkCookie> cookies);
  // Forgets every cookie. Entries only a stored index that cannot be read
  // lists stay behind, unreachable once the index itself is deleted.
  QCoro::Task<> deleteAll();
  QCoro::Task<> ensureLoaded();

  // The entry under `key` of storage, and writing one (none deletes it).
  QCoro::Task<std::optional<QString>> readEntry(QString key);
  QCoro::Task<> writeEntry(QString key, std::optional<QString> text);
  // ".index", ".domains" and every host the jar has written or still lists.
  QStringList knownKeys() const;

  const CookieMap& domainCookies() const { return domains_; }
  const CookieMap& hostCookies() const { return hosts_; }
  // Puts back contents whose entries storage holds (`indexed` being the
  // hosts its ".index" lists); the jar counts as loaded afterwards.
  void replaceContents(CookieMap domains, CookieMap hosts, QStringList indexed);
  // Makes the next use read storage again.
  void unload() { loaded_ = false; }

 private:
  void pruneExpired();
  QCoro::Task<> persist(const QSet<QString>& changedHosts, bool domainsChanged);

  CookieStorage& storage_;
  Clock now_;
  bool loaded_ = false;
  CookieMap domains_;
  CookieMap hosts_;
  // The hosts the stored ".index" lists.
  QSet<QString> indexed_;
};

}  // namespace orvantis::cookies
