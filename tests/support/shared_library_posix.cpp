/*
 * Resolves all of a library's undefined symbols while opening it, so a missing dependency gives a
 * null handle at once.
 */
#include <dlfcn.h>

#include "tests/support/shared_library.h"

namespace orvantis::testing {

SharedLibrary::SharedLibrary(const std::string& path)
    : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}

void* SharedLibrary::Symbol(const char* name) const {
  return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

}  // namespace orvantis::testing
