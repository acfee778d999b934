#include "plugin/platform/text_case.h"

namespace orvantis::platform {

std::string LowerCase(std::string_view utf8) {
  std::string lower(utf8);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace orvantis::platform
