/*
 * Builds sealed tokens for tests, starting from a JSON payload and ending in base64url text. A
 * test makes a payload with sealedPayload, usually with a value from randomNonce, serialises it
 * and passes the text to sealForService. That function agrees on a secret with the service's key,
 * derives an AES key from it and encrypts the text. Nothing is kept between calls, and a failed
 * OpenSSL step ends the call with an exception naming the step.
 */
#include "tests/tools/devservice/test_sealer.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <QByteArray>
#include <array>
#include <memory>
#include <stdexcept>

namespace orvantis::testing {
namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Callers compare OpenSSL results with 1 before calling this, because some of those functions
// report failure with a negative number, which would count as true.
void require(bool ok, const char* step) {
  if (!ok) throw std::runtime_error(std::string("sealing failed at ") + step);
}

QByteArray randomBytes(int count) {
  QByteArray bytes(count, '\0');
  require(RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) == 1, "random");
  return bytes;
}

}  // namespace

// A body member named act, ts or n replaces that field's value but keeps its early position, since
// assigning to an existing key does not move it.
nlohmann::ordered_json sealedPayload(const std::string& action, std::int64_t timestamp, const std::string& nonce,
                                     const nlohmann::ordered_json& body) {
  nlohmann::ordered_json payload = {{"act", action}, {"ts", timestamp}, {"n", nonce}};
  for (const auto& [key, value] : body.items()) payload[key] = value;
  return payload;
}

// This value goes into the payload. The AES-GCM nonce is a separate draw inside sealForService.
std::string randomNonce() { return randomBytes(12).toHex().toStdString(); }

std::string sealForService(const std::string& servicePublicKey, const std::string& plaintext) {
  const QByteArray serviceKey =
      QByteArray::fromBase64(QByteArray::fromStdString(servicePublicKey), QByteArray::Base64UrlEncoding);
  // fromBase64 skips invalid characters by default, so the length check is what catches a damaged
  // key. 43 unpadded characters carry 258 bits, which give 32 bytes.
  require(serviceKey.size() == 32, "service key");

  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> ephemeral(EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519"),
                                                                 EVP_PKEY_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> peer(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr,
                                  reinterpret_cast<const unsigned char*>(serviceKey.constData()), 32),
      EVP_PKEY_free);
  require(ephemeral && peer, "keys");
  std::array<unsigned char, 32> ephemeralPublic{};
  // OpenSSL reads length as the buffer's capacity and overwrites it with the size written, so it
  // is set again before each later derivation.
  std::size_t length = ephemeralPublic.size();
  require(EVP_PKEY_get_raw_public_key(ephemeral.get(), ephemeralPublic.data(), &length) == 1, "public key");

  std::array<unsigned char, 32> shared{};
  length = shared.size();
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> agreement(EVP_PKEY_CTX_new(ephemeral.get(), nullptr),
                                                                        EVP_PKEY_CTX_free);
  require(EVP_PKEY_derive_init(agreement.get()) == 1 && EVP_PKEY_derive_set_peer(agreement.get(), peer.get()) == 1 &&
              EVP_PKEY_derive(agreement.get(), shared.data(), &length) == 1,
          "agreement");

  // sizeof counts the terminating NUL, so the call below subtracts 1 and passes 18 bytes of the
  // 19. Both sides must use the same bytes or their keys differ.
  static constexpr char kInfo[] = "orvantis-sealed-v1";
  std::array<unsigned char, 32> key{};
  // For HKDF the incoming length is the number of bytes to produce, here the 32 that AES-256
  // takes.
  length = key.size();
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> hkdf(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr),
                                                                   EVP_PKEY_CTX_free);
  require(EVP_PKEY_derive_init(hkdf.get()) == 1 && EVP_PKEY_CTX_set_hkdf_md(hkdf.get(), EVP_sha256()) == 1 &&
              EVP_PKEY_CTX_set1_hkdf_salt(hkdf.get(), ephemeralPublic.data(), 32) == 1 &&
              EVP_PKEY_CTX_set1_hkdf_key(hkdf.get(), shared.data(), 32) == 1 &&
              EVP_PKEY_CTX_add1_hkdf_info(hkdf.get(), reinterpret_cast<const unsigned char*>(kInfo),
                                          sizeof kInfo - 1) == 1 &&
              EVP_PKEY_derive(hkdf.get(), key.data(), &length) == 1,
          "hkdf");

  const QByteArray nonce = randomBytes(12);
  // GCM adds no padding, so the ciphertext is exactly as long as the plaintext.
  QByteArray ciphertext(static_cast<qsizetype>(plaintext.size()), '\0');
  std::array<unsigned char, 16> tag{};
  int written = 0;
  int finalWritten = 0;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cipher(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  // The order matters: the tag can be read only after EncryptFinal. Twelve bytes is GCM's default
  // nonce length, so no length is set.
  require(EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key.data(),
                             reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
              EVP_EncryptUpdate(cipher.get(), reinterpret_cast<unsigned char*>(ciphertext.data()), &written,
                                reinterpret_cast<const unsigned char*>(plaintext.data()),
                                static_cast<int>(plaintext.size())) == 1 &&
              EVP_EncryptFinal_ex(cipher.get(), reinterpret_cast<unsigned char*>(ciphertext.data()) + written,
                                  &finalWritten) == 1 &&
              EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, 16, tag.data()) == 1,
          "encryption");

  // The fixed parts add 60 bytes: a 10-byte plaintext gives 32 + 12 + 10 + 16 = 70 bytes, or 94
  // characters.
  QByteArray token(reinterpret_cast<const char*>(ephemeralPublic.data()), 32);
  token += nonce + ciphertext + QByteArray(reinterpret_cast<const char*>(tag.data()), 16);
  return token.toBase64(kBase64Url).toStdString();
}

}  // namespace orvantis::testing
