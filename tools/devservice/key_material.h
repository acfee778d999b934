#pragma once
// Key pairs of the service: generation, PEM form, raw public bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/devservice/openssl_handles.h"

namespace orvantis::devservice {

// `type` is an OpenSSL key type name: "X25519", "ED25519" or "EC" (P-256).
PkeyPtr generateKey(const std::string& type);

std::string privateKeyPem(EVP_PKEY* key);

// Throws when the text holds no private key.
PkeyPtr parsePrivateKeyPem(const std::string& pem);

// The 32 raw public-key bytes of an X25519 or Ed25519 key.
std::vector<std::uint8_t> rawPublicKey(EVP_PKEY* key);

}  // namespace orvantis::devservice
