/*
 * Keeps cookies in two maps, one for host-only and one for domain cookies, and mirrors them to
 * storage as JSON entries. Requests and responses both go through ensureLoaded first. A response's
 * cookies are placed by Place, replace their namesakes through Take, and reach storage in persist;
 * a request prunes, collects matches from both maps and sorts them. Storage errors pass through
 * Reading or Writing, which wrap them in a CookieJarError. The set of indexed hosts has to mirror
 * the stored index, since persist relies on it to skip needless writes.
 */
#include "app/core/cookies/persistent_cookie_jar.h"

#include <algorithm>
#include <exception>

#include "app/core/cookies/cookie_entries.h"
#include "app/core/cookies/cookie_jar_error.h"
#include "app/core/cookies/cookie_rules.h"

namespace orvantis::cookies {
namespace {

// Where a cookie from a response goes, once the rules accept it.
struct Placement {
  bool hostOnly = true;
  QString domain;  // the host itself for a host-only cookie
  QString path;
};

// Applies the acceptance rules in order and returns nothing for a refused cookie. For host
// "shop.example.com", Domain "example.com" gives a domain cookie, no Domain gives a host-only one,
// and "com" or "other.example.com" is refused.
std::optional<Placement> Place(const QNetworkCookie& cookie, const QUrl& url) {
  const QString host = canonicalHost(url);
  if (host.isEmpty()) return std::nullopt;
  if (cookie.isSecure() && url.scheme().toLower() != QLatin1String("https")) return std::nullopt;

  Placement placement{true, host, cookie.path()};
  // A missing or relative Path attribute falls back to the request's own directory.
  if (!placement.path.startsWith(QLatin1Char('/'))) placement.path = defaultPath(url);

  QString domain = cookie.domain();
  if (domain.startsWith(QLatin1Char('.'))) domain.remove(0, 1);
  // Brings the attribute into the same lower-case ASCII form as canonicalHost; otherwise an
  // international name would never equal the host.
  domain = QString::fromLatin1(QUrl::toAce(domain)).toLower();
  if (domain.isEmpty()) return placement;
  // Without a list of public suffixes, a single label (a top-level domain)
  // and an IP address may only name the request host itself.
  if (domain == host && (isIpAddress(host) || !domain.contains(QLatin1Char('.')))) return placement;
  if (isIpAddress(host) || !domain.contains(QLatin1Char('.')) || !domainMatches(host, domain)) {
    return std::nullopt;
  }
  placement.hostOnly = false;
  placement.domain = domain;
  return placement;
}

// Removes the cookie of this name and path; its creation time when there was one.
std::optional<QDateTime> Take(CookieMap& map, const QString& domain, const QString& path,
                              const QString& name) {
  // Walks domain, path and name, and stops with nothing at the first level that is absent.
  const auto cookies = map.find(domain);
  if (cookies == map.end()) return std::nullopt;
  const auto byName = cookies->second.find(path);
  if (byName == cookies->second.end()) return std::nullopt;
  const auto found = byName->second.find(name);
  if (found == byName->second.end()) return std::nullopt;
  // Copied before the erase, which destroys the cookie it belongs to.
  const QDateTime created = found->second.created;
  byName->second.erase(found);
  // Levels left empty are removed too, innermost first, so a key in the host map means that the
  // host has cookies. persist builds the index from those keys.
  if (byName->second.empty()) cookies->second.erase(byName);
  if (cookies->second.empty()) map.erase(cookies);
  return created;
}

void Prune(CookieMap& map, const QDateTime& now) {
  for (auto domain = map.begin(); domain != map.end();) {
    for (auto path = domain->second.begin(); path != domain->second.end();) {
      std::erase_if(path->second, [&](const auto& entry) { return entry.second.expired(now); });
      // erase returns the following element, so the loop advances exactly once whether or not the
      // path was dropped.
      path = path->second.empty() ? domain->second.erase(path) : std::next(path);
    }
    domain = domain->second.empty() ? map.erase(domain) : std::next(domain);
  }
}

// Gathers pointers into the map instead of copies; they hold only while those cookies stay in
// place, so the caller must finish with them before changing the map.
void Collect(const PathCookies& cookies, const QString& requestPath, bool secure,
             std::vector<const StoredCookie*>& into) {
  for (const auto& [path, byName] : cookies) {
    if (!pathMatches(requestPath, path)) continue;
    for (const auto& [name, cookie] : byName) {
      if (secure || !cookie.cookie.isSecure()) into.push_back(&cookie);
    }
  }
}

template <typename T>
QCoro::Task<T> Reading(QCoro::Task<T> task) {
  try {
    T value = co_await std::move(task);
    co_return value;
  } catch (...) {
    // Has to be thrown inside the handler, where the storage's error is still current and can be
    // nested as the cause.
    std::throw_with_nested(CookieJarError(CookieJarError::Direction::read));
  }
}

QCoro::Task<> Writing(QCoro::Task<> task) {
  try {
    co_await std::move(task);
  } catch (...) {
    std::throw_with_nested(CookieJarError(CookieJarError::Direction::write));
  }
}

}  // namespace

PersistentCookieJar::PersistentCookieJar(CookieStorage& storage, Clock now)
    : storage_(storage), now_(std::move(now)) {}

// Reads everything into locals and installs it in one go at the end. If a read throws, the jar's
// maps are unchanged and it still counts as not loaded, so the next use tries again.
QCoro::Task<> PersistentCookieJar::ensureLoaded() {
  if (loaded_) co_return;
  const std::optional<QString> index = co_await readEntry(kIndexKey);
  const std::optional<QString> domainsText = co_await readEntry(kDomainsKey);
  CookieMap domains = decodeDomains(domainsText);
  CookieMap hosts;
  const QStringList listed = decodeIndex(index);
  for (const QString& host : listed) {
    const std::optional<QString> text = co_await readEntry(host);
    PathCookies cookies = decodePathCookies(text);
    // A listed host with no readable cookies is left out of the map but stays in the indexed set,
    // so the next persist sees a difference and rewrites the index.
    if (!cookies.empty()) hosts.insert_or_assign(host, std::move(cookies));
  }
  replaceContents(std::move(domains), std::move(hosts), listed);
}

QCoro::Task<QList<QNetworkCookie>> PersistentCookieJar::loadForRequest(QUrl url) {
  co_await ensureLoaded();
  pruneExpired();
  const QString host = canonicalHost(url);
  const QString path = url.path(QUrl::FullyEncoded).isEmpty() ? QStringLiteral("/")
                                                              : url.path(QUrl::FullyEncoded);
  const bool secure = url.scheme().toLower() == QLatin1String("https");
  std::vector<const StoredCookie*> matching;
  if (const auto own = hosts_.find(host); own != hosts_.end()) Collect(own->second, path, secure, matching);
  for (const auto& [domain, cookies] : domains_) {
    if (domainMatches(host, domain)) Collect(cookies, path, secure, matching);
  }
  // Path "/docs" goes before "/", whatever their ages; equal lengths are ordered by creation time.
  // Full ties keep the order of collection, with the host's own cookies first.
  std::stable_sort(matching.begin(), matching.end(), [](const StoredCookie* a, const StoredCookie* b) {
    if (a->cookie.path().size() != b->cookie.path().size()) return a->cookie.path().size() > b->cookie.path().size();
    return a->created < b->created;
  });
  QList<QNetworkCookie> cookies;
  for (const StoredCookie* cookie : matching) cookies.append(cookie->cookie);
  co_return cookies;
}

QCoro::Task<> PersistentCookieJar::saveFromResponse(QUrl url, QList<QNetworkCookie> cookies) {
  co_await ensureLoaded();
  const QDateTime now = now_();
  QSet<QString> changedHosts;
  bool domainsChanged = false;
  for (const QNetworkCookie& received : cookies) {
    const std::optional<Placement> placement = Place(received, url);
    if (!placement) continue;
    const QString name = QString::fromUtf8(received.name());
    // One cookie per name, domain and path, whichever kind it was.
    std::optional<QDateTime> created = Take(domains_, placement->domain, placement->path, name);
    domainsChanged |= created.has_value();
    if (std::optional<QDateTime> own = Take(hosts_, placement->domain, placement->path, name)) {
      created = own;
      changedHosts.insert(placement->domain);
    }
    QNetworkCookie cookie = received;
    // A host-only cookie is stored with an empty domain; which host it belongs to is told by the
    // map key alone.
    cookie.setDomain(placement->hostOnly ? QString() : placement->domain);
    cookie.setPath(placement->path);
    // A replacement keeps the creation time of the cookie it replaces, and so its place in the
    // sending order.
    const std::optional<StoredCookie> stored = StoredCookie::normalized(cookie, created.value_or(now));
    // An expired cookie acts as a deletion: its namesake is already gone and marked, so skipping
    // it here is enough.
    if (!stored || stored->expired(now)) continue;
    CookieMap& map = placement->hostOnly ? hosts_ : domains_;
    map[placement->domain][placement->path].insert_or_assign(name, *stored);
    if (placement->hostOnly) {
      changedHosts.insert(placement->domain);
    } else {
      domainsChanged = true;
    }
  }
  co_await persist(changedHosts, domainsChanged);
}

// Writes host entries before the index, so a newly indexed host already has its entry. With hosts
// {a, b} in memory and {a} indexed, b's entry is written first and then the index.
QCoro::Task<> PersistentCookieJar::persist(const QSet<QString>& changedHosts, bool domainsChanged) {
  for (const QString& host : changedHosts) {
    const auto cookies = hosts_.find(host);
    // Stays empty when the host lost its last cookie, which deletes its entry.
    std::optional<QString> text;
    if (cookies != hosts_.end()) text = encodePathCookies(cookies->second);
    co_await writeEntry(host, std::move(text));
  }
  QSet<QString> hosts;
  for (const auto& entry : hosts_) hosts.insert(entry.first);
  if (hosts != indexed_) {
    co_await writeEntry(kIndexKey, encodeIndex(hosts));
    // Updated only after the write succeeded; after a failure the sets still differ and a later
    // persist tries again.
    indexed_ = hosts;
  }
  if (domainsChanged) co_await writeEntry(kDomainsKey, encodeDomains(domains_));
}

QCoro::Task<> PersistentCookieJar::deleteAll() {
  QStringList keys = knownKeys();
  // Before loading, the jar's own host set cannot be relied on, so the hosts come from the stored
  // index.
  if (!loaded_) {
    try {
      const std::optional<QString> index = co_await readEntry(kIndexKey);
      const QStringList listed = decodeIndex(index);
      keys += listed;
    } catch (const CookieJarError&) {
      // Deleting the index below leaves the entries it listed unreachable.
    }
  }
  // Memory is emptied before storage is touched, so the cookies are gone for this run even if the
  // removal throws.
  replaceContents({}, {}, {});
  keys.removeDuplicates();
  co_await Writing(storage_.removeAll(keys));
}

QCoro::Task<std::optional<QString>> PersistentCookieJar::readEntry(QString key) {
  std::optional<QString> text = co_await Reading(storage_.read(key));
  co_return text;
}

QCoro::Task<> PersistentCookieJar::writeEntry(QString key, std::optional<QString> text) {
  if (text) {
    co_await Writing(storage_.write(key, *text));
  } else {
    co_await Writing(storage_.remove(key));
  }
}

QStringList PersistentCookieJar::knownKeys() const {
  QStringList keys{kIndexKey, kDomainsKey};
  for (const QString& host : indexed_) keys.append(host);
  // Adds hosts that are in memory but not yet indexed, as happens when a save failed before its
  // index write.
  for (const auto& entry : hosts_) {
    if (!indexed_.contains(entry.first)) keys.append(entry.first);
  }
  return keys;
}

void PersistentCookieJar::replaceContents(CookieMap domains, CookieMap hosts, QStringList indexed) {
  domains_ = std::move(domains);
  hosts_ = std::move(hosts);
  indexed_ = QSet<QString>(indexed.begin(), indexed.end());
  loaded_ = true;
}

// Changes memory only. Expired cookies still in storage may be loaded again and are dropped by the
// next request.
void PersistentCookieJar::pruneExpired() {
  const QDateTime now = now_();
  Prune(domains_, now);
  Prune(hosts_, now);
}

}  // namespace orvantis::cookies
