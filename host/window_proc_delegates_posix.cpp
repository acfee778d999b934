#include "host/window_proc_delegates.h"

namespace orvantis::host {

// No window procedure exists here, so there is nothing to filter.
class WindowProcDelegates::NativeFilter {};

WindowProcDelegates::WindowProcDelegates() = default;
WindowProcDelegates::~WindowProcDelegates() = default;

std::int64_t WindowProcDelegates::add(OrvantisWindowProcDelegate, void*) { return -1; }

void WindowProcDelegates::remove(std::int64_t) {}

}  // namespace orvantis::host
