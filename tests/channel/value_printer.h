/*
 * Turns channel values and bytes into text for test failures. PrintTo sits in the namespace of
 * Value, where GoogleTest finds it by argument-dependent lookup; it visits the stored alternative,
 * calls itself for nested lists and maps, and uses Hex for byte lists.
 */
#pragma once
// Readable failure output for channel values and raw bytes in tests.

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

#include "channel/value.h"

namespace orvantis::channel {

inline std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Two digits, a space and the terminating NUL fill the four characters exactly: byte 10 gives
  // "0a ".
  char digits[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02x ", b);
    out += digits;
  }
  // Drops the trailing space; without the check, pop_back on an empty string would be undefined.
  if (!out.empty()) out.pop_back();
  return out;
}

inline void PrintTo(const Value& value, std::ostream* os) {
  std::visit(
      [os](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // Integers carry their width as a suffix, since 7i32 and 7i64 are different values that
        // would otherwise print alike.
        if constexpr (std::is_same_v<T, std::monostate>) {
          *os << "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          *os << (v ? "true" : "false");
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          *os << v << "i32";
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          *os << v << "i64";
        } else if constexpr (std::is_same_v<T, double>) {
          *os << v;
        } else if constexpr (std::is_same_v<T, std::string>) {
          *os << '"' << v << '"';
        } else if constexpr (std::is_same_v<T, ByteList>) {
          *os << "bytes[" << Hex(v) << "]";
        } else if constexpr (std::is_same_v<T, List>) {
          *os << '[';
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) *os << ", ";
            PrintTo(v[i], os);
          }
          *os << ']';
        } else if constexpr (std::is_same_v<T, Map>) {
          *os << '{';
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) *os << ", ";
            PrintTo(v[i].key, os);
            *os << ": ";
            PrintTo(v[i].value, os);
          }
          *os << '}';
        } else {
          *os << "typed[";
          // Alternatives without a branch of their own end here, so their elements must be
          // streamable.
          for (std::size_t i = 0; i < v.size(); ++i) *os << (i > 0 ? ", " : "") << v[i];
          *os << ']';
        }
      },
      value.storage());
}

}  // namespace orvantis::channel
