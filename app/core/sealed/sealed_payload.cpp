/*
 * Builds the JSON text of a sealed request: three fixed members first, then the body's members in
 * their own order. A body that does not fit is refused with SealingError.
 */
#include "app/core/sealed/sealed_payload.h"

#include "app/core/sealed/sealing_error.h"

namespace orvantis::sealed {

std::string sealedPayloadText(std::string_view action, std::int64_t timestamp, std::string_view nonce,
                              const nlohmann::ordered_json& body) {
  if (!body.is_object()) throw SealingError("sealed request body is not an object");
  // ordered_json keeps insertion order, where the default json type would sort members by key.
  nlohmann::ordered_json payload = nlohmann::ordered_json::object();
  payload["act"] = action;
  payload["ts"] = timestamp;
  payload["n"] = nonce;
  for (const auto& [key, value] : body.items()) {
    // Without this test a body member named "ts" would overwrite the timestamp set above.
    if (payload.contains(key)) throw SealingError("sealed request body member '" + key + "' is reserved");
    payload[key] = value;
  }
  try {
    return payload.dump();
  } catch (const nlohmann::ordered_json::type_error&) {
    // Invalid UTF-8 in the body; the text itself stays out of the message.
    throw SealingError("sealed request body is not valid UTF-8");
  }
}

}  // namespace orvantis::sealed
