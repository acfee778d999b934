/*
 * Draws random bytes for an operation's incident number, writes them as hexadecimal, and checks
 * texts for that same form.
 */
#include "app/core/diagnostics/diagnostic_operation.h"

#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <cstdint>

namespace orvantis {

namespace {

// 12 bytes make three 32-bit words and 24 digits.
constexpr std::size_t kIncidentBytes = 12;

}  // namespace

DiagnosticOperation::DiagnosticOperation() {
  // The system generator is the operating system's cryptographic source.
  std::array<quint32, kIncidentBytes / sizeof(quint32)> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  constexpr std::string_view hex = "0123456789abcdef";
  incident_.reserve(kIncidentBytes * 2);
  for (const quint32 word : words) {
    // Highest byte first, so the word 0x0a1b2c3d gives "0a1b2c3d", leading zero included.
    for (int shift = 24; shift >= 0; shift -= 8) {
      const auto byte = static_cast<std::uint8_t>(word >> shift);
      incident_ += hex[byte >> 4];
      incident_ += hex[byte & 0x0f];
    }
  }
}

bool isIncident(std::string_view text) {
  // Uppercase digits are refused, since the constructor writes only lowercase ones.
  return text.size() == kIncidentBytes * 2 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace orvantis
