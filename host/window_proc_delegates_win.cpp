#include "host/window_proc_delegates.h"

#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

namespace orvantis::host {

// Qt hands every Windows message to native event filters before dispatching
// it; messages of top-level windows go to the plugin delegates, and the first
// delegate that handles one ends Qt's processing of it.
class WindowProcDelegates::NativeFilter : public QAbstractNativeEventFilter {
 public:
  explicit NativeFilter(const std::map<std::int64_t, Entry>& entries) : entries_(entries) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override {
    if (eventType != "windows_generic_MSG") return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->hwnd == nullptr || GetAncestor(msg->hwnd, GA_ROOT) != msg->hwnd) return false;
    for (const auto& [id, entry] : entries_) {
      std::intptr_t handled = 0;
      if (entry.delegate(entry.userData, msg->hwnd, msg->message, msg->wParam, msg->lParam,
                         &handled) != 0) {
        *result = handled;
        return true;
      }
    }
    return false;
  }

 private:
  const std::map<std::int64_t, Entry>& entries_;
};

WindowProcDelegates::WindowProcDelegates() : filter_(std::make_unique<NativeFilter>(entries_)) {
  QCoreApplication::instance()->installNativeEventFilter(filter_.get());
}

WindowProcDelegates::~WindowProcDelegates() {
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeNativeEventFilter(filter_.get());
  }
}

std::int64_t WindowProcDelegates::add(OrvantisWindowProcDelegate delegate, void* userData) {
  const std::int64_t id = nextId_++;
  entries_[id] = Entry{delegate, userData};
  return id;
}

void WindowProcDelegates::remove(std::int64_t id) { entries_.erase(id); }

}  // namespace orvantis::host
