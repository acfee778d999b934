/*
 * Encrypts one plaintext to a service's X25519 public key and returns the result in a single
 * buffer. The ephemeral private key yields the public half that opens the envelope and, together
 * with the service key, a shared secret, from which HKDF derives the AES key. The public key and
 * nonce are in the buffer before encryption appends ciphertext and tag. Library failures go
 * through one check that throws, and owning pointers and self-wiping buffers clean up on that way
 * out too.
 */
#include "app/core/sealed/envelope.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <array>
#include <memory>
#include <string>

#include "app/core/sealed/sealing_error.h"

namespace orvantis::sealed {
namespace {

// Part of the key derivation, so whoever opens the envelope needs these same 18 bytes; a change
// here gives a different key for the same secret and salt.
constexpr std::string_view kInfo = "orvantis-sealed-v1";
constexpr std::size_t kContentKeySize = 32;

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyContextFree {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyContextPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyContextFree>;
using CipherContextPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Wiped when it goes, so no secret outlives the request.
template <std::size_t N>
struct SecretBytes {
  std::array<std::uint8_t, N> bytes{};
  // A plain memset on an object about to die may be optimised away; OPENSSL_cleanse is made not to
  // be.
  ~SecretBytes() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// Throwing unwinds the caller, which frees its OpenSSL objects and wipes its secrets. The step
// name ends up in the exception's message, so it must not carry key material.
void check(bool ok, const char* step) {
  if (!ok) throw SealingError(std::string("sealing failed: ") + step);
}

std::array<std::uint8_t, kX25519KeySize> publicKeyOf(EVP_PKEY* privateKey) {
  std::array<std::uint8_t, kX25519KeySize> publicKey{};
  std::size_t length = publicKey.size();
  // The length goes in as the room available and comes back as the bytes written, so both the call
  // and the full 32 bytes are checked.
  check(EVP_PKEY_get_raw_public_key(privateKey, publicKey.data(), &length) == 1 && length == publicKey.size(),
        "ephemeral public key");
  return publicKey;
}

// Fills the caller's wiped buffer in place instead of returning the secret, which could leave an
// unwiped copy behind.
void agree(EVP_PKEY* privateKey, std::span<const std::uint8_t, kX25519KeySize> peer,
           SecretBytes<kX25519KeySize>& secret) {
  PkeyPtr peerKey(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer.data(), peer.size()));
  check(peerKey != nullptr, "service key");
  PkeyContextPtr context(EVP_PKEY_CTX_new(privateKey, nullptr));
  std::size_t length = secret.bytes.size();
  // OpenSSL itself refuses a low-order peer here, as its secret is all zeros.
  check(context && EVP_PKEY_derive_init(context.get()) == 1 &&
            EVP_PKEY_derive_set_peer(context.get(), peerKey.get()) == 1 &&
            EVP_PKEY_derive(context.get(), secret.bytes.data(), &length) == 1 && length == secret.bytes.size(),
        "key agreement (is the service key of low order?)");
  // Checked again without relying on the library's own refusal.
  const std::array<std::uint8_t, kX25519KeySize> zeros{};
  // Zero from CRYPTO_memcmp means equal, so an all-zero secret throws here. Its running time does
  // not depend on where the bytes differ.
  check(CRYPTO_memcmp(secret.bytes.data(), zeros.data(), zeros.size()) != 0, "service key of low order");
}

void deriveContentKey(const SecretBytes<kX25519KeySize>& secret, std::span<const std::uint8_t> salt,
                      SecretBytes<kContentKeySize>& key) {
  PkeyContextPtr context(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
  std::size_t length = key.bytes.size();
  // The chain stops at the first failure, so a null context is never used. Its order matters:
  // initialise, set hash, salt, secret and info, then derive. Using the ephemeral public key as
  // salt ties the content key to the bytes at the head of the envelope.
  check(context && EVP_PKEY_derive_init(context.get()) == 1 &&
            EVP_PKEY_CTX_set_hkdf_md(context.get(), EVP_sha256()) == 1 &&
            EVP_PKEY_CTX_set1_hkdf_salt(context.get(), salt.data(), static_cast<int>(salt.size())) == 1 &&
            EVP_PKEY_CTX_set1_hkdf_key(context.get(), secret.bytes.data(), static_cast<int>(secret.bytes.size())) ==
                1 &&
            EVP_PKEY_CTX_add1_hkdf_info(context.get(), reinterpret_cast<const unsigned char*>(kInfo.data()),
                                        static_cast<int>(kInfo.size())) == 1 &&
            EVP_PKEY_derive(context.get(), key.bytes.data(), &length) == 1 && length == key.bytes.size(),
        "key derivation");
}

// Appends ciphertext and tag to `out`.
void encrypt(const SecretBytes<kContentKeySize>& key, std::span<const std::uint8_t, kGcmNonceSize> nonce,
             std::string_view plaintext, std::vector<std::uint8_t>& out) {
  CipherContextPtr context(EVP_CIPHER_CTX_new());
  const std::size_t start = out.size();
  out.resize(start + plaintext.size() + kGcmTagSize);
  // Taken after the resize, which may move the buffer. With 44 bytes already present and a
  // plaintext of 5, the buffer grows to 65: ciphertext at offsets 44 to 48, tag at 49 to 64.
  unsigned char* ciphertext = out.data() + start;
  int written = 0;
  int finalWritten = 0;
  // The cipher is chosen first, then the nonce length, and only then are key and nonce loaded,
  // because the nonce is read at that length. GCM adds no padding, so ciphertext and plaintext
  // must be equally long. The tag can be fetched only after the final step has completed it.
  check(context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) ==
                1 &&
            EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.bytes.data(), nonce.data()) == 1 &&
            EVP_EncryptUpdate(context.get(), ciphertext, &written,
                              reinterpret_cast<const unsigned char*>(plaintext.data()),
                              static_cast<int>(plaintext.size())) == 1 &&
            EVP_EncryptFinal_ex(context.get(), ciphertext + written, &finalWritten) == 1 &&
            static_cast<std::size_t>(written + finalWritten) == plaintext.size() &&
            EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kGcmTagSize),
                                ciphertext + plaintext.size()) == 1,
        "encryption");
}

}  // namespace

// The same inputs give the same envelope, so the caller must bring fresh randomness. Using one
// ephemeral key and nonce for two plaintexts to the same service key would repeat the GCM key and
// nonce, which exposes how the plaintexts differ and weakens the tag.
std::vector<std::uint8_t> sealEnvelope(std::span<const std::uint8_t, kX25519KeySize> servicePublicKey,
                                       std::span<const std::uint8_t, kX25519KeySize> ephemeralPrivateKey,
                                       std::span<const std::uint8_t, kGcmNonceSize> nonce,
                                       std::string_view plaintext) {
  PkeyPtr ephemeral(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, ephemeralPrivateKey.data(),
                                                 ephemeralPrivateKey.size()));
  check(ephemeral != nullptr, "ephemeral key");
  const std::array<std::uint8_t, kX25519KeySize> ephemeralPublic = publicKeyOf(ephemeral.get());

  // Both secrets live in wiping buffers on this stack frame, so they are cleared on return and
  // also when a later step throws.
  SecretBytes<kX25519KeySize> shared;
  agree(ephemeral.get(), servicePublicKey, shared);
  SecretBytes<kContentKeySize> contentKey;
  deriveContentKey(shared, ephemeralPublic, contentKey);

  std::vector<std::uint8_t> envelope;
  // Reserves the final size at once, so neither the inserts nor the resize during encryption has
  // to reallocate.
  envelope.reserve(ephemeralPublic.size() + nonce.size() + plaintext.size() + kGcmTagSize);
  envelope.insert(envelope.end(), ephemeralPublic.begin(), ephemeralPublic.end());
  envelope.insert(envelope.end(), nonce.begin(), nonce.end());
  encrypt(contentKey, nonce, plaintext, envelope);
  return envelope;
}

}  // namespace orvantis::sealed
