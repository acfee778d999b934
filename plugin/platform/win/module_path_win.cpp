#include "plugin/platform/win/module_path.h"

#include <windows.h>

namespace orvantis::platform {

std::wstring CurrentExecutablePathWide() {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  // A full buffer means the path was cut short.
  if (length == 0 || length >= MAX_PATH) return {};
  return std::wstring(buffer, length);
}

}  // namespace orvantis::platform
