#pragma once
// The jar's storage in the protected store: jar key k lives under
// "orvantis.session." + base64url(k). Entries of the plain cookie store of
// earlier versions move over when first read. Deletion writes a marker, so
// an older plain copy can never bring a deleted cookie back.

#include "app/core/cookies/cookie_storage.h"
#include "app/core/cookies/plain_cookie_files.h"
#include "app/core/secrets/secret_context.h"

namespace orvantis::cookies {

class SecureCookieStorage : public CookieStorage {
 public:
  static inline const QString kDeletedMarker = QStringLiteral("orvantis-cookie-deleted-v1");

  // `plainFolder` is the legacy store's folder ("orvantis-session" under the
  // application-support folder).
  SecureCookieStorage(secrets::SecretContext& secrets, QString plainFolder);

  // Throws (kind storage) when the protected store cannot be read and no
  // legacy or held value stands in: never reads a failure as "no cookies".
  QCoro::Task<std::optional<QString>> read(QString key) override;
  // Throws the state error "session_write_unverified" when a value could not
  // be verified in the protected store (it is held for the run). A deletion
  // marker never throws that: it then goes to the plain store as well.
  // Without any protected store a value is held for the run, no error.
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;
  QCoro::Task<> removeAll(QStringList keys) override;

  static QString protectedKey(const QString& key);

 private:
  secrets::SecretContext& secrets_;
  PlainCookieFiles plain_;
};

}  // namespace orvantis::cookies
