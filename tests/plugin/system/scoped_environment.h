#pragma once

// Setting an environment variable for the length of a test (POSIX).

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace orvantis::testing {

class ScopedVariable {
 public:
  // Sets name to value, or removes it when value is none.
  ScopedVariable(std::string name, const std::optional<std::string>& value) : name(std::move(name)) {
    if (const char* old = std::getenv(this->name.c_str())) previous = old;
    Apply(value);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() { Apply(previous); }

 private:
  void Apply(const std::optional<std::string>& value) const {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }

  std::string name;
  std::optional<std::string> previous;
};

}  // namespace orvantis::testing
