#include "app/core/diagnostics_store/store_timer.h"

#include <QTimer>

namespace orvantis {

namespace {

class QtStoreTimer final : public StoreTimer {
 public:
  QtStoreTimer(std::chrono::milliseconds delay, std::function<void()> fire) : timer_(new QTimer) {
    timer_->setSingleShot(true);
    // Maintenance is due after days or a minute: a second either way is nothing.
    timer_->setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(timer_, &QTimer::timeout, std::move(fire));
    timer_->start(delay);
  }
  // The timer may be cancelled from its own timeout, so it goes later.
  ~QtStoreTimer() override {
    timer_->stop();
    timer_->deleteLater();
  }

 private:
  QTimer* timer_;
};

}  // namespace

StoreTimerFactory qtStoreTimers() {
  return [](std::chrono::milliseconds delay,
            std::function<void()> fire) -> std::unique_ptr<StoreTimer> {
    return std::make_unique<QtStoreTimer>(delay, std::move(fire));
  };
}

}  // namespace orvantis
