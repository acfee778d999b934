#pragma once
// The jar over the real secure storage: the real plugin's protected store
// (behind switches) in a private Secret Service, a plain legacy folder of the
// test's own, a settable clock, and what storage really holds.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoroTask>

#include <map>
#include <memory>

#include "app/core/cookies/persistent_cookie_jar.h"
#include "app/core/cookies/secure_cookie_storage.h"
#include "tests/app/core/secrets/caught.h"
#include "tests/app/core/secrets/plugin_secrets.h"
#include "tests/app/core/secrets/switchable_store.h"

namespace orvantis::cookies::testing {

using orvantis::testing::uniqueSecret;

// Every cookie of both maps in its stored form, to compare contents.
inline std::map<QString, QString> contents(const PersistentCookieJar& jar) {
  std::map<QString, QString> all;
  for (const auto* map : {&jar.domainCookies(), &jar.hostCookies()}) {
    const QString kind = map == &jar.domainCookies() ? QStringLiteral("domain ") : QStringLiteral("host ");
    for (const auto& [domain, paths] : *map) {
      for (const auto& [path, names] : paths) {
        for (const auto& [name, cookie] : names) {
          all[kind + domain + path + QLatin1Char(' ') + name] = cookie.serialized();
        }
      }
    }
  }
  return all;
}

class CookieStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(orvantis::testing::inPrivateSecretService())
        << "run through with_secret_service.sh, never against the user's keyring";
    ASSERT_TRUE(plugin.loaded());
    // Without its index and domain entries an earlier test's jar is unreachable.
    for (const QString& key : {PersistentCookieJar::kIndexKey, PersistentCookieJar::kDomainsKey}) {
      QCoro::waitFor(plugin.store().erase(SecureCookieStorage::protectedKey(key)));
    }
  }

  void TearDown() override {
    EXPECT_THAT(orvantis::testing::filesContaining(orvantis::testing::testHome(), given), ::testing::IsEmpty());
  }

  // A cookie value the product is given to keep.
  QString secret() {
    given.append(uniqueSecret("token"));
    return given.back();
  }

  // What the protected store itself holds for each of the jar's keys.
  std::map<QString, std::optional<QString>> protectedEntries(const QStringList& hosts = {}) {
    std::map<QString, std::optional<QString>> entries;
    QStringList keys{PersistentCookieJar::kIndexKey, PersistentCookieJar::kDomainsKey};
    keys += hosts;
    for (const QString& key : keys) {
      entries[key] = QCoro::waitFor(plugin.store().read(SecureCookieStorage::protectedKey(key)));
    }
    return entries;
  }

  // The same with a deletion marker read as no value, which is what it means.
  std::map<QString, std::optional<QString>> storedValues(const QStringList& hosts = {}) {
    auto entries = protectedEntries(hosts);
    for (auto& [key, text] : entries) {
      if (text == SecureCookieStorage::kDeletedMarker) text.reset();
    }
    return entries;
  }

  QDateTime now() const { return QDateTime::currentDateTimeUtc().addSecs(clockOffset); }

  void save(PersistentCookieJar& target, const char* url, const QByteArray& setCookie) {
    QCoro::waitFor(target.saveFromResponse(QUrl(QString::fromLatin1(url)), QNetworkCookie::parseCookies(setCookie)));
  }
  QStringList sent(PersistentCookieJar& target, const char* url) {
    QStringList names;
    for (const QNetworkCookie& cookie : QCoro::waitFor(target.loadForRequest(QUrl(QString::fromLatin1(url))))) {
      names.append(QString::fromUtf8(cookie.name() + '=' + cookie.value()));
    }
    return names;
  }

  orvantis::testing::PluginSecrets plugin;
  orvantis::testing::SwitchableStore store{plugin.store()};
  secrets::StorageHealth health;
  secrets::SecretContext secrets{store, health};
  QString plainFolder = orvantis::testing::freshFolder(
      QStringLiteral("orvantis-session-") +
      QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  SecureCookieStorage secureStorage{secrets, plainFolder};
  qint64 clockOffset = 0;
  PersistentCookieJar jar{secureStorage, [this] { return now(); }};
  QStringList given;
};

}  // namespace orvantis::cookies::testing
