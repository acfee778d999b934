#pragma once

// One point in the program's source: the file as the compiler named it, the
// line and the column (0 when unknown, as std::source_location has it).

#include <cstdint>
#include <source_location>
#include <string>

namespace orvantis {

struct DiagnosticLocation {
  std::string file;
  std::uint_least32_t line = 0;
  std::uint_least32_t column = 0;

  static DiagnosticLocation of(const std::source_location& where) {
    return {where.file_name(), where.line(), where.column()};
  }
};

}  // namespace orvantis
