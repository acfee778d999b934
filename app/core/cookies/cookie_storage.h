#pragma once
// Where the jar keeps its entries: text values under text keys.

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvantis::cookies {

class CookieStorage {
 public:
  virtual ~CookieStorage() = default;

  // None when nothing is stored; throws when the storage cannot tell.
  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  virtual QCoro::Task<> write(QString key, QString value) = 0;
  virtual QCoro::Task<> remove(QString key) = 0;
  virtual QCoro::Task<> removeAll(QStringList keys) = 0;
};

}  // namespace orvantis::cookies
