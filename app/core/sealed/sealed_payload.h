#pragma once
// The plaintext of a sealed request: a JSON object with `act`, `ts` and `n`
// first, then the request body's members in the body's order.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace orvantis::sealed {

// The compact UTF-8 JSON text. Throws SealingError when `body` is not an
// object or carries `act`, `ts` or `n`, which would replace the envelope's own.
std::string sealedPayloadText(std::string_view action, std::int64_t timestamp, std::string_view nonce,
                              const nlohmann::ordered_json& body);

}  // namespace orvantis::sealed
