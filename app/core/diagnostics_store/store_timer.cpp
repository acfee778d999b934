#include "app/core/diagnostics_store/store_timer.h"

#include <QTimer>

namespace orvantis {

namespace {

class QtStoreTimer final : public StoreTimer {
 public:
  QtStoreTimer(std::chrono::milliseconds delay, std::function<void()> fire) : _timer(new QTimer) {
    _timer->setSingleShot(true);
    // Maintenance is due after days or a minute: a second either way is nothing.
    _timer->setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(_timer, &QTimer::timeout, std::move(fire));
    _timer->start(delay);
  }
  // The timer may be cancelled from its own timeout, so it goes later.
  ~QtStoreTimer() override {
    _timer->stop();
    _timer->deleteLater();
  }

 private:
  QTimer* _timer;
};

}  // namespace

StoreTimerFactory qtStoreTimers() {
  return [](std::chrono::milliseconds delay,
            std::function<void()> fire) -> std::unique_ptr<StoreTimer> {
    return std::make_unique<QtStoreTimer>(delay, std::move(fire));
  };
}

}  // namespace orvantis
