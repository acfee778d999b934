#include "plugin/platform/executable_path.h"

#include <windows.h>

#include "plugin/platform/win/wide_text.h"

namespace orvantis::platform {

std::string CurrentExecutablePath() {
  // MAX_PATH is the limit the kill switch's firewall rules accept anyway.
  wchar_t buffer[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return ToUtf8(std::wstring_view(buffer, length));
}

}  // namespace orvantis::platform
