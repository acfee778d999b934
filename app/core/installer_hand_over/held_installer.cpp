/*
 * Writes each digest byte as two lower-case hex digits, high half first, so 0xAF becomes "af";
 * both system hash routines end here.
 */
#include "app/core/installer_hand_over/held_installer.h"

namespace orvantis::installer {

std::string hexOf(const unsigned char* digest, std::size_t length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  for (std::size_t i = 0; i < length; ++i) {
    text.push_back(kDigits[digest[i] >> 4]);
    text.push_back(kDigits[digest[i] & 0x0f]);
  }
  return text;
}

}  // namespace orvantis::installer
