#pragma once
// How a fault makes an answer's body go out: a missing or false
// Content-Length, bytes added, a body without end, silence part way, or a
// trickle. An answer shaped so always ends its connection.

#include <cstdint>
#include <optional>

namespace orvantis::devservice {

struct BodyShape {
  bool omitLength = false;                      // close-delimited
  std::optional<std::int64_t> announcedLength;  // announced instead of the true one
  std::int64_t extraBytes = 0;                  // appended to the real body
  bool endless = false;                         // the body, then filler until the client closes
  std::optional<std::int64_t> stallAfterBytes;  // then silence, the connection open
  std::optional<std::int64_t> bytesPerSecond;

  bool shapes() const {
    return omitLength || announcedLength || extraBytes > 0 || endless || stallAfterBytes || bytesPerSecond;
  }
};

}  // namespace orvantis::devservice
