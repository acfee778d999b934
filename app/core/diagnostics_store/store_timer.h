#pragma once
// The one-shot timer behind the store's maintenance, replaceable for tests.

#include <chrono>
#include <functional>
#include <memory>

namespace orvantis {

// An armed timer; destroying it cancels it.
class StoreTimer {
 public:
  virtual ~StoreTimer() = default;
};

// Arms a timer that calls `fire` once, on the calling thread, after `delay`.
using StoreTimerFactory = std::function<std::unique_ptr<StoreTimer>(std::chrono::milliseconds delay,
                                                                    std::function<void()> fire)>;

// Qt's timers on the calling thread's event loop.
StoreTimerFactory qtStoreTimers();

}  // namespace orvantis
