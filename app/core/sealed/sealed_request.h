#pragma once
// Sign-in, registration and session refresh as sealed requests: each packed
// into one token, sent as GET /sealed/{token} on the CDN host, that only the
// service can open. Every token has a fresh ephemeral key, AES-GCM nonce and
// one-time number `n`; nothing is cached between requests.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::sealed {

class SealedRequest {
 public:
  SealedRequest() = delete;

  // The token (unpadded base64url) of `body` under `action`, sealed to the
  // service key compiled into the build. Throws SealingError; the request is
  // then not sent.
  static std::string seal(std::string_view action, const nlohmann::ordered_json& body);
  // `seal` with action "refresh" and the body {"refresh_token": refreshToken}.
  static std::string refresh(std::string_view refreshToken);

  // `seal` to the given service key (43 characters of unpadded base64url).
  static std::string sealTo(std::string_view servicePublicKey, std::string_view action,
                            const nlohmann::ordered_json& body);

  // 12 secure-random bytes as 24 lower-case hexadecimal digits.
  static std::string nonceHex();

 private:
  // The process-wide secure random source (OpenSSL's DRBG).
  static std::vector<std::uint8_t> randomBytes(std::size_t count);
};

}  // namespace orvantis::sealed
