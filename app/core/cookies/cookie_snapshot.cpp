/*
 * Copies the jar's memory together with its storage texts, and later puts both back. The two
 * functions suspend between entries, so nothing else may use the jar until they finish, and the
 * objects passed by reference must live as long as the task.
 */
#include "app/core/cookies/cookie_snapshot.h"

#include "app/core/cookies/cookie_entries.h"

namespace orvantis::cookies {

QCoro::Task<CookieSnapshot> takeSnapshot(PersistentCookieJar& jar) {
  // Without this a jar not used yet would give its still unread maps as the contents to return to.
  co_await jar.ensureLoaded();
  CookieSnapshot snapshot{jar.domainCookies(), jar.hostCookies(), {}};
  const std::optional<QString> index = co_await jar.readEntry(PersistentCookieJar::kIndexKey);
  snapshot.stored[PersistentCookieJar::kIndexKey] = index;
  const std::optional<QString> domains = co_await jar.readEntry(PersistentCookieJar::kDomainsKey);
  snapshot.stored[PersistentCookieJar::kDomainsKey] = domains;
  for (const QString& host : decodeIndex(index)) {
    const std::optional<QString> text = co_await jar.readEntry(host);
    snapshot.stored[host] = text;
  }
  co_return snapshot;
}

QCoro::Task<> restoreSnapshot(PersistentCookieJar& jar, const CookieSnapshot& snapshot,
                              secrets::StorageHealth& health) {
  // Read before replaceContents changes the hosts the jar lists. A host first written after the
  // snapshot is found through these keys alone; it has no stored text, so the loop below deletes
  // its entry.
  QStringList keys = jar.knownKeys();
  for (const auto& entry : snapshot.stored) keys.append(entry.first);
  keys.removeDuplicates();
  const auto index = snapshot.stored.find(PersistentCookieJar::kIndexKey);
  const QStringList indexed =
      decodeIndex(index == snapshot.stored.end() ? std::nullopt : index->second);
  jar.replaceContents(snapshot.domains, snapshot.hosts, indexed);
  // Every entry is written even after a failure: a refused write still
  // holds the old text for the run, so no entry keeps what is rolled back.
  std::exception_ptr failure;
  for (const QString& key : keys) {
    const auto stored = snapshot.stored.find(key);
    std::optional<QString> text;
    if (stored != snapshot.stored.end()) text = stored->second;
    try {
      co_await jar.writeEntry(key, std::move(text));
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  const QString rollbackKey = QStringLiteral("session-rollback");
  if (!failure) {
    health.recovered(rollbackKey);
    co_return;
  }
  // Memory already holds the snapshot while some entries may not, so the jar must not go on
  // counting as loaded.
  jar.unload();
  health.failure(rollbackKey, DiagnosticStage::write, failure);
  std::rethrow_exception(failure);
}

}  // namespace orvantis::cookies
