#pragma once
// The real protected store behind switches that make it fail the way a
// broken or unavailable one does, counting what reached it.

#include "app/core/sekrety/protected_store.h"
#include "app/core/sekrety/state_error.h"

namespace orvantis::testing {

class SwitchableStore : public sekrety::ProtectedStore {
 public:
  explicit SwitchableStore(sekrety::ProtectedStore& real) : real_(real) {}

  bool failReads = false;
  bool refuseWrites = false;
  bool failDeletes = false;
  // Taken but stored differently: reads give this instead.
  std::optional<QString> readsInstead;
  int writes = 0;  // writes that reached the real store

  QCoro::Task<std::optional<QString>> chitat(QString key) override {
    if (failReads) throw sekrety::StateError("secure_read_failed");
    if (readsInstead) co_return readsInstead;
    co_return co_await real_.chitat(key);
  }
  QCoro::Task<> pisat(QString key, QString value) override {
    if (refuseWrites) throw sekrety::StateError("защищённая запись отклонена");
    ++writes;
    co_await real_.pisat(key, value);
  }
  QCoro::Task<> steret(QString key) override {
    if (failDeletes) throw sekrety::StateError("secure_delete_failed");
    co_await real_.steret(key);
  }

 private:
  sekrety::ProtectedStore& real_;
};

}  // namespace orvantis::testing
