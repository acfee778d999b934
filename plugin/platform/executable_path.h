#pragma once
// Full path of the running program (UTF-8). Empty when the system will not tell.

#include <string>

namespace orvantis::platform {

std::string CurrentExecutablePath();

}  // namespace orvantis::platform
