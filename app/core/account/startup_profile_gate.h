#pragma once
// Holds the automatic connection at start until the account load has said
// which subscription it approved: the digest of the committed text, or none
// when it approved nothing. Settled once per run; later calls change nothing.

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

#include "app/core/foundation/latch.h"

namespace orvantis::account {

class GroupStartupProfileGate {
 public:
  void settle(std::optional<QString> digest);
  bool settled() const { return settled_; }
  // The settled value; none also when `limit` passes first.
  QCoro::Task<std::optional<QString>> wait(std::chrono::milliseconds limit);

 private:
  bool settled_ = false;
  std::optional<QString> digest_;
  Latch done_;
};

}  // namespace orvantis::account
