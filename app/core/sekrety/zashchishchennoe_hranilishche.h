#pragma once
// The protected store of the plugin (DPAPI blobs on Windows, the Secret
// Service on Linux), reached with one `tessel_vless` call per operation.

#include "app/core/sekrety/protected_store.h"
#include "host/method_channel.h"

namespace orvantis::sekrety {

class ZashchishchennoeHranilishche : public ProtectedStore {
 public:
  explicit ZashchishchennoeHranilishche(host::PluginHost& host);

  QCoro::Task<std::optional<QString>> chitat(QString key) override;
  QCoro::Task<> pisat(QString key, QString value) override;
  QCoro::Task<> steret(QString key) override;

 private:
  host::MethodChannel methods_;
};

}  // namespace orvantis::sekrety
