#pragma once
// The real protected store behind switches that make it fail the way a
// broken or unavailable one does, counting what reached it.

#include "app/core/secrets/protected_store.h"
#include "app/core/secrets/state_error.h"

namespace orvantis::testing {

class SwitchableStore : public secrets::ProtectedStore {
 public:
  explicit SwitchableStore(secrets::ProtectedStore& real) : real_(real) {}

  bool failReads = false;
  bool refuseWrites = false;
  bool failDeletes = false;
  // Taken but stored differently: reads give this instead.
  std::optional<QString> readsInstead;
  int writes = 0;  // writes that reached the real store

  QCoro::Task<std::optional<QString>> read(QString key) override {
    if (failReads) throw secrets::StateError("secure_read_failed");
    if (readsInstead) co_return readsInstead;
    co_return co_await real_.read(key);
  }
  QCoro::Task<> write(QString key, QString value) override {
    if (refuseWrites) throw secrets::StateError("защищённая запись отклонена");
    ++writes;
    co_await real_.write(key, value);
  }
  QCoro::Task<> erase(QString key) override {
    if (failDeletes) throw secrets::StateError("secure_delete_failed");
    co_await real_.erase(key);
  }

 private:
  secrets::ProtectedStore& real_;
};

}  // namespace orvantis::testing
