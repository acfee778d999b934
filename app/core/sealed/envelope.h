#pragma once
// One sealed envelope from fixed inputs, so the construction can be checked
// against known answers; SealedRequest supplies the fresh randomness.
//
// Bytes: E[32] | nonce[12] | AES-256-GCM(plaintext) | tag[16], where E is the
// ephemeral X25519 public key and the AES key is HKDF-SHA-256 over
// X25519(ephemeral private, service public) with salt E and info
// "orvantis-sealed-v1".

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace orvantis::sealed {

inline constexpr std::size_t kX25519KeySize = 32;
inline constexpr std::size_t kGcmNonceSize = 12;
inline constexpr std::size_t kGcmTagSize = 16;

// Throws SealingError when the library fails or the service key is of low
// order (its shared secret would be all zeros, readable by anyone).
std::vector<std::uint8_t> sealEnvelope(std::span<const std::uint8_t, kX25519KeySize> servicePublicKey,
                                       std::span<const std::uint8_t, kX25519KeySize> ephemeralPrivateKey,
                                       std::span<const std::uint8_t, kGcmNonceSize> nonce,
                                       std::string_view plaintext);

}  // namespace orvantis::sealed
