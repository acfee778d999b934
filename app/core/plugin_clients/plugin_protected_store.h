#pragma once
// The protected store of the plugin (DPAPI blobs on Windows, the Secret
// Service on Linux), reached with one `tessel_vless` call per operation.

#include "app/core/secrets/protected_store.h"
#include "host/method_channel.h"

namespace orvantis::secrets {

class PluginProtectedStore : public ProtectedStore {
 public:
  explicit PluginProtectedStore(host::PluginHost& host);

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> erase(QString key) override;

 private:
  host::MethodChannel methods_;
};

}  // namespace orvantis::secrets
