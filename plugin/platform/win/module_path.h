#pragma once
// Full path of the running program in UTF-16, for Win32 calls that take it
// back as it is (no round trip through UTF-8). Empty when it does not fit in
// MAX_PATH units or the system will not tell.

#include <string>

namespace orvantis::platform {

std::wstring CurrentExecutablePathWide();

}  // namespace orvantis::platform
