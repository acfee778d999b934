/*
 * Creates OpenSSL key pairs and converts them between handles, PEM text and raw public bytes,
 * using owning handles so that an exception leaks nothing.
 */
#include "tools/devservice/key_material.h"

#include <openssl/pem.h>

#include <stdexcept>

namespace orvantis::devservice {

PkeyPtr generateKey(const std::string& type) {
  // EC needs its curve as an extra argument; the other types take none.
  EVP_PKEY* key = type == "EC" ? EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")
                               : EVP_PKEY_Q_keygen(nullptr, nullptr, type.c_str());
  if (key == nullptr) throw std::runtime_error("key generation failed: " + type);
  return PkeyPtr(key);
}

std::string privateKeyPem(EVP_PKEY* key) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  // No cipher or passphrase is passed, so the PEM is unencrypted and the caller must guard it.
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    throw std::runtime_error("cannot encode a private key");
  }
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  // The bytes belong to bio and are copied before it is freed.
  return std::string(data, static_cast<std::size_t>(size));
}

PkeyPtr parsePrivateKeyPem(const std::string& pem) {
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  PkeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  if (!key) throw std::runtime_error("not a private key");
  return key;
}

std::vector<std::uint8_t> rawPublicKey(EVP_PKEY* key) {
  std::size_t length = 0;
  // The call with a null buffer only reports the length; an EC key has no raw form and throws
  // here.
  if (EVP_PKEY_get_raw_public_key(key, nullptr, &length) != 1) {
    throw std::runtime_error("key has no raw public form");
  }
  std::vector<std::uint8_t> bytes(length);
  EVP_PKEY_get_raw_public_key(key, bytes.data(), &length);
  return bytes;
}

}  // namespace orvantis::devservice
