#pragma once
// Fixed inputs of the known-answer tests: the X25519 key pairs of RFC 7748
// section 6.1 (Bob as the service, Alice as the ephemeral key), and tokens
// computed for them by an independent implementation (Python's
// `cryptography`: X25519, HKDF-SHA-256, AES-GCM).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::sealed::testing {

inline std::vector<std::uint8_t> fromHex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

inline const std::vector<std::uint8_t> kServicePrivate =
    fromHex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
inline const std::vector<std::uint8_t> kServicePublic =
    fromHex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
// The service public key as the build keeps it.
inline constexpr std::string_view kServicePublicText = "3p7bfXt9wbTTW2HC7OQ1Nz-DQ8hbeGdNrfx-FG-IK08";
inline const std::vector<std::uint8_t> kEphemeralPrivate =
    fromHex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
inline const std::vector<std::uint8_t> kEphemeralPublic =
    fromHex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
inline const std::vector<std::uint8_t> kNonce = fromHex("000102030405060708090a0b");

inline constexpr std::string_view kLoginPlaintext =
    R"({"act":"login","ts":1700000000,"n":"00112233445566778899aabb",)"
    R"("email":"demo@orvantis.test","password":"orvantis-demo-1"})";
inline constexpr std::string_view kLoginToken =
    "hSDwCYkwp1R0i33ctD73Wg2_Og0mOBr066SpjqqbTmoAAQIDBAUGBwgJCgtPuXOsEpbacugKL_M4-AaTZj1FMAU4tUbtlgT89rXVo8-T01jN1IjlGL"
    "mpoYUdFFQxKKv3yvXuTxbkXpAdtPs87Vl8WA1hKjve0kfLq-CYdr8_AYfXHZ2kgcCuSOGzVLxzm3lKQ4KWwQVyaO7XxOr3dQF-HOU36RWT_PyOfG4"
    "M8vthBLuKDTUJ";
inline constexpr std::string_view kEmptyToken =
    "hSDwCYkwp1R0i33ctD73Wg2_Og0mOBr066SpjqqbTmoAAQIDBAUGBwgJCguPpr5uG3TGf7NkvwG7dmbK";

}  // namespace orvantis::sealed::testing
