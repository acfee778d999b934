#pragma once
// The client side of a sealed request, written apart from the service's code
// so each checks the other: X25519 with a fresh ephemeral key, HKDF-SHA-256
// (salt = ephemeral public key, info "orvantis-sealed-v1"), AES-256-GCM, and
// base64url without padding over E | nonce | ciphertext | tag.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace orvantis::testing {

// The payload object: act, ts, n, then the body's members in order.
nlohmann::ordered_json sealedPayload(const std::string& action, std::int64_t timestamp, const std::string& nonce,
                                     const nlohmann::ordered_json& body);

// 12 random bytes as 24 lower-case hexadecimal digits.
std::string randomNonce();

// The token text for `plaintext`, sealed to the service's public key (unpadded base64url).
std::string sealForService(const std::string& servicePublicKey, const std::string& plaintext);

}  // namespace orvantis::testing
