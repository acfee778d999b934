/*
 * Loads a DLL by its narrow-character path and looks up its exports; after a failed load each
 * lookup returns null.
 */
#include <windows.h>

#include "tests/support/shared_library.h"

namespace orvantis::testing {

SharedLibrary::SharedLibrary(const std::string& path)
    : handle_(LoadLibraryA(path.c_str())) {}

void* SharedLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace orvantis::testing
