#pragma once
// A rollback point of the jar: its memory and the text of every storage
// entry it has, to put both back exactly.

#include <QCoroTask>

#include <map>

#include "app/core/cookies/persistent_cookie_jar.h"
#include "app/core/secrets/storage_health.h"

namespace orvantis::cookies {

struct CookieSnapshot {
  CookieMap domains;
  CookieMap hosts;
  // ".index", ".domains" and every host the stored index lists → its text.
  std::map<QString, std::optional<QString>> stored;
};

QCoro::Task<CookieSnapshot> takeSnapshot(PersistentCookieJar& jar);

// Puts the snapshot back in memory and storage: every entry the jar has now
// or had then gets its old text, or is deleted. The outcome is kept under the
// key "session-rollback" of `health`; after a failure (the first is
// rethrown once every entry was tried) the jar reloads from storage on next use.
QCoro::Task<> restoreSnapshot(PersistentCookieJar& jar, const CookieSnapshot& snapshot,
                              secrets::StorageHealth& health);

}  // namespace orvantis::cookies
