#pragma once
// COM for the calling thread, apartment-threaded as the shell's objects
// want, released at the end of the scope when this scope started it.

#include <objbase.h>

namespace orvantis::platform {

class ComApartment {
 public:
  ComApartment() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (initialised_) CoUninitialize();
  }

 private:
  bool initialised_;
};

}  // namespace orvantis::platform
