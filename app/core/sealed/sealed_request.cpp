#include "app/core/sealed/sealed_request.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <chrono>
#include <span>

#include "app/core/build_settings/build_settings.h"
#include "app/core/base64/base64.h"
#include "app/core/sealed/envelope.h"
#include "app/core/sealed/sealed_payload.h"
#include "app/core/sealed/sealing_error.h"

namespace orvantis::sealed {
namespace {

std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Wipes a secret buffer when the request is done, thrown or not.
template <typename Buffer>
class WipeOnExit {
 public:
  // Keeps only a reference, so the buffer must be declared before its guard to outlive it. Its
  // address and size are read at destruction, so the wipe covers the buffer as it stands then.
  explicit WipeOnExit(Buffer& buffer) : buffer_(buffer) {}
  ~WipeOnExit() { OPENSSL_cleanse(buffer_.data(), buffer_.size()); }
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;

 private:
  Buffer& buffer_;
};

}  // namespace

std::string SealedRequest::seal(std::string_view action, const nlohmann::ordered_json& body) {
  return sealTo(build_settings::kSealingPublicKey, action, body);
}

std::string SealedRequest::refresh(std::string_view refreshToken) {
  return seal("refresh", nlohmann::ordered_json{{"refresh_token", refreshToken}});
}

std::string SealedRequest::sealTo(std::string_view servicePublicKey, std::string_view action,
                                  const nlohmann::ordered_json& body) {
  const auto serviceKey = base64::decodeUrlStrict(servicePublicKey, base64::Padding::without);
  if (!serviceKey || serviceKey->size() != kX25519KeySize) {
    throw SealingError("the service key is not 32 bytes of unpadded base64url");
  }
  std::vector<std::uint8_t> ephemeralPrivate = randomBytes(kX25519KeySize);
  const WipeOnExit wipeKey(ephemeralPrivate);
  const std::vector<std::uint8_t> nonce = randomBytes(kGcmNonceSize);
  std::string plaintext = sealedPayloadText(action, nowSeconds(), nonceHex(), body);
  const WipeOnExit wipePlaintext(plaintext);
  const std::vector<std::uint8_t> envelope =
      sealEnvelope(std::span<const std::uint8_t, kX25519KeySize>(serviceKey->data(), kX25519KeySize),
                   std::span<const std::uint8_t, kX25519KeySize>(ephemeralPrivate.data(), kX25519KeySize),
                   std::span<const std::uint8_t, kGcmNonceSize>(nonce.data(), kGcmNonceSize), plaintext);
  return base64::encode(envelope, base64::Alphabet::urlSafe, base64::Padding::without);
}

std::string SealedRequest::nonceHex() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : randomBytes(12)) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

std::vector<std::uint8_t> SealedRequest::randomBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw SealingError("the secure random source failed");
  }
  return bytes;
}

}  // namespace orvantis::sealed
