#pragma once
// Work an owner starts and does not wait for: a stop after a silent start, a
// recovery run, a stop after a late start. Every such piece of work waits,
// and its owner may be destroyed meanwhile; so the work gets `gone`, which
// turns true with the owner, and must return after each wait where it holds.
// The closure lives in the coroutine's frame: its captures outlive every wait.

#include <QCoroTask>

#include <functional>
#include <memory>

#include "app/core/foundation/latch.h"

namespace orvantis::vpn {

class DetachedWork {
 public:
  using Gone = std::function<bool()>;
  using Work = std::function<QCoro::Task<>(Gone gone)>;

  DetachedWork() = default;
  DetachedWork(const DetachedWork&) = delete;
  DetachedWork& operator=(const DetachedWork&) = delete;
  ~DetachedWork() { end(); }

  // Starts `work` at once; it runs here until its first wait.
  void launch(Work work);
  // From now on `gone` holds. An owner's destructor calls this before it
  // ends anything its work may be waiting on, so a wait that ends then
  // finds the owner gone.
  void end() { disposal_->fire(); }

  // Fires when the owner goes: waits that must end with it wait on this too.
  const std::shared_ptr<Latch>& disposal() const { return disposal_; }

 private:
  std::shared_ptr<Latch> disposal_ = std::make_shared<Latch>();
};

}  // namespace orvantis::vpn
