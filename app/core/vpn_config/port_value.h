#pragma once
// A port as configurations write it: an integer or a text of decimal digits.

#include <optional>

#include <nlohmann/json.hpp>

namespace orvantis::vpn {

// The port when `value` reads as an integer from 1 to 65535; none otherwise.
std::optional<int> portValue(const nlohmann::ordered_json& value);

}  // namespace orvantis::vpn
