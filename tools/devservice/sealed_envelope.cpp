/*
 * Opens a token sealed to the service's X25519 key through a fixed chain: decode and cut the
 * bytes, agree on a secret with the key the sender put in front, turn that secret into a content
 * key, then decrypt and authenticate. Each step hands its result on as an optional, so the first
 * failure ends the chain and the caller gets the same nullopt whatever went wrong. No state is
 * kept between calls.
 */
#include "tools/devservice/sealed_envelope.h"

#include <openssl/kdf.h>

#include <array>
#include <cstdint>
#include <vector>

#include "app/core/base64/base64.h"

namespace orvantis::devservice {
namespace {

constexpr std::size_t kPublicKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr std::string_view kInfo = "orvantis-sealed-v1";

std::optional<std::vector<std::uint8_t>> sharedSecret(EVP_PKEY* privateKey, const std::uint8_t* peer) {
  PkeyPtr peerKey(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer, kPublicKeySize));
  PkeyContextPtr context(EVP_PKEY_CTX_new(privateKey, nullptr));
  std::size_t length = 0;
  if (!peerKey || !context || EVP_PKEY_derive_init(context.get()) != 1 ||
      EVP_PKEY_derive_set_peer(context.get(), peerKey.get()) != 1 ||
      EVP_PKEY_derive(context.get(), nullptr, &length) != 1) {
    return std::nullopt;
  }
  // The call with a null buffer only reported the size, 32 bytes for X25519, so the buffer can be
  // allocated before the real derivation.
  std::vector<std::uint8_t> secret(length);
  // Fails for low-order points, whose shared secret would be all zeros.
  if (EVP_PKEY_derive(context.get(), secret.data(), &length) != 1) return std::nullopt;
  secret.resize(length);
  return secret;
}

// The salt is the sender's public key, hence its length of kPublicKeySize. kInfo goes in without a
// terminator, 18 bytes; a sender that used another label would arrive at another key and fail the
// tag check.
std::optional<std::array<std::uint8_t, 32>> contentKey(const std::vector<std::uint8_t>& secret,
                                                      const std::uint8_t* salt) {
  PkeyContextPtr context(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
  std::array<std::uint8_t, 32> key{};
  std::size_t length = key.size();
  if (!context || EVP_PKEY_derive_init(context.get()) != 1 ||
      EVP_PKEY_CTX_set_hkdf_md(context.get(), EVP_sha256()) != 1 ||
      EVP_PKEY_CTX_set1_hkdf_salt(context.get(), salt, kPublicKeySize) != 1 ||
      EVP_PKEY_CTX_set1_hkdf_key(context.get(), secret.data(), static_cast<int>(secret.size())) != 1 ||
      EVP_PKEY_CTX_add1_hkdf_info(context.get(), reinterpret_cast<const unsigned char*>(kInfo.data()),
                                  static_cast<int>(kInfo.size())) != 1 ||
      EVP_PKEY_derive(context.get(), key.data(), &length) != 1) {
    return std::nullopt;
  }
  return key;
}

std::optional<std::string> decrypt(const std::array<std::uint8_t, 32>& key, const std::uint8_t* nonce,
                                   const std::uint8_t* ciphertext, std::size_t size,
                                   const std::uint8_t* tag) {
  CipherContextPtr context(EVP_CIPHER_CTX_new());
  std::string plaintext(size, '\0');
  int written = 0;
  int finalWritten = 0;
  // The order matters: the cipher is chosen first, then the nonce length, and only then are key
  // and nonce loaded. The tag must be set before the final call, which compares it; until that
  // succeeds the decrypted bytes are unauthenticated, so a failure returns none of them.
  if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
      EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce) != 1 ||
      EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plaintext.data()), &written,
                        ciphertext, static_cast<int>(size)) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, const_cast<std::uint8_t*>(tag)) != 1 ||
      EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(plaintext.data()) + written,
                          &finalWritten) != 1) {
    return std::nullopt;
  }
  plaintext.resize(static_cast<std::size_t>(written + finalWritten));
  return plaintext;
}

}  // namespace

std::optional<std::string> openSealedToken(std::string_view token, EVP_PKEY* servicePrivateKey) {
  const auto bytes = base64::decodeUrlStrict(token, base64::Padding::without);
  // The fixed parts take 32 + 12 + 16 = 60 bytes, so this check keeps the subtraction below from
  // wrapping around. Exactly 60 bytes means an empty ciphertext.
  if (!bytes || bytes->size() < kPublicKeySize + kNonceSize + kTagSize) return std::nullopt;
  const std::uint8_t* ephemeral = bytes->data();
  const std::uint8_t* nonce = ephemeral + kPublicKeySize;
  const std::uint8_t* ciphertext = nonce + kNonceSize;
  // With 100 decoded bytes the ciphertext is 40 long, starts at offset 44 and is followed by the
  // tag at offset 84.
  const std::size_t ciphertextSize = bytes->size() - kPublicKeySize - kNonceSize - kTagSize;
  const auto secret = sharedSecret(servicePrivateKey, ephemeral);
  if (!secret) return std::nullopt;
  const auto key = contentKey(*secret, ephemeral);
  if (!key) return std::nullopt;
  return decrypt(*key, nonce, ciphertext, ciphertextSize, ciphertext + ciphertextSize);
}

}  // namespace orvantis::devservice
