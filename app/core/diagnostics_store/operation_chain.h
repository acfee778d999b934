#pragma once
// Runs operations strictly one after another: each starts once every
// operation queued before it has ended, however that one ended.

#include <QCoroTask>
#include <functional>
#include <memory>

#include "app/core/foundation/async_helpers.h"

namespace orvantis {

class OperationChain {
 public:
  // Completes with the operation's own outcome.
  QCoro::Task<> run(std::function<QCoro::Task<>()> operation);
  // Completes when every operation queued so far has ended; never throws.
  QCoro::Task<> drained();

 private:
  struct Link {
    detail::Completion done;
    bool finished = false;
  };
  static QCoro::Task<> _waitFor(std::shared_ptr<Link> link);

  std::shared_ptr<Link> _tail;
};

}  // namespace orvantis
