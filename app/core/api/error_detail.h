#pragma once
// The reason a service answer gives for a refusal.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace orvantis::api {

// `detail` when it is a non-empty text; the first `msg` of a validation
// list (`detail` a list whose first element is an object with a text
// `msg`); else none.
std::optional<std::string> detailOf(const nlohmann::json& body);

}  // namespace orvantis::api
