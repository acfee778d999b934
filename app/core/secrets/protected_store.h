#pragma once
// The narrow view of the operating system's protected store that the secret
// functions use; the plugin-backed client is the real one.

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orvantis::secrets {

class ProtectedStore {
 public:
  virtual ~ProtectedStore() = default;

  // The stored text, none when nothing is stored under the key. Throws when
  // the store could not answer: that is never "absent". Throws
  // StoreUnavailableError when the system has no protected store at all.
  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  // Throws unless the store took the value.
  virtual QCoro::Task<> write(QString key, QString value) = 0;
  // Throws unless nothing is stored under the key afterwards.
  virtual QCoro::Task<> erase(QString key) = 0;
};

}  // namespace orvantis::secrets
