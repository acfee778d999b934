#include "app/core/vpn/detached_work.h"

namespace orvantis::vpn {
namespace {

// Both arguments are copied into this frame, so they live until the work
// ends. No temporary is awaited: gcc 12 may destroy one twice.
QCoro::Task<> runDetached(DetachedWork::Work work, std::shared_ptr<Latch> disposal) {
  const DetachedWork::Gone gone = [disposal] { return disposal->fired(); };
  QCoro::Task<> running = work(gone);
  co_await std::move(running);
}

}  // namespace

void DetachedWork::launch(Work work) { runDetached(std::move(work), disposal_); }

}  // namespace orvantis::vpn
