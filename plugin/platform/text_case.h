#pragma once
// Lower case for comparing names and paths the way the system does: every
// letter on Windows (as the file system folds it), ASCII letters on Linux,
// whose file names are case-sensitive bytes.

#include <string>
#include <string_view>

namespace orvantis::platform {

std::string LowerCase(std::string_view utf8);

}  // namespace orvantis::platform
