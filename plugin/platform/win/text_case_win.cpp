/*
 * Lower-cases UTF-16 text through the system and UTF-8 text by converting there and back, so
 * invalid UTF-8 comes out empty.
 */
#include "plugin/platform/text_case.h"

#include <windows.h>

#include "plugin/platform/win/wide_case.h"
#include "plugin/platform/win/wide_text.h"

namespace orvantis::platform {

std::wstring LowerWide(std::wstring text) {
  if (!text.empty()) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

std::string LowerCase(std::string_view utf8) { return ToUtf8(LowerWide(ToWide(utf8))); }

}  // namespace orvantis::platform
