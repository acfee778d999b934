#pragma once
// Loads a shared library and finds an exported symbol, the way a host does,
// for tests that must exercise the built plugin file itself.

#include <string>

namespace orvantis::testing {

class SharedLibrary {
 public:
  explicit SharedLibrary(const std::string& path);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  // Left loaded on purpose: a plugin may still have a detached thread running.
  ~SharedLibrary() = default;

  bool loaded() const { return handle_ != nullptr; }
  void* Symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
};

}  // namespace orvantis::testing
