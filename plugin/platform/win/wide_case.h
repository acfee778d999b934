#pragma once
// Lower case of UTF-16 text, letter by letter as the system folds it.

#include <string>

namespace orvantis::platform {

std::wstring LowerWide(std::wstring text);

}  // namespace orvantis::platform
