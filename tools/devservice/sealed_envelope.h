#pragma once
// Opening a sealed request token with the service's X25519 private key:
// token = base64url(E[32] | nonce[12] | ciphertext | tag[16]); the AES-256-GCM
// key is HKDF-SHA-256 over X25519(private, E) with salt E and info
// "orvantis-sealed-v1".

#include <optional>
#include <string>
#include <string_view>

#include "tools/devservice/openssl_handles.h"

namespace orvantis::devservice {

// The plaintext, or none when the token is malformed or does not authenticate.
std::optional<std::string> openSealedToken(std::string_view token, EVP_PKEY* servicePrivateKey);

}  // namespace orvantis::devservice
