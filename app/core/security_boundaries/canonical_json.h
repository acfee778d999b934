#pragma once
// The exact bytes the update manifest's signature covers: objects with their
// keys sorted by UTF-16 code units, lists in order, every other value in its
// standard JSON form, no white space anywhere.

#include <nlohmann/json.hpp>
#include <string>

namespace orvantis::security {

// Throws nlohmann's type_error for text that is not valid UTF-8 (parsed
// documents never hold such text).
std::string canonicalJsonValue(const nlohmann::json& value);
std::string canonicalJsonValue(const nlohmann::ordered_json& value);

}  // namespace orvantis::security
