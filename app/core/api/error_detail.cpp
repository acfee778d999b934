/*
 * Extracts the refusal text from an error body that holds either a plain text or a validation
 * list.
 */
#include "app/core/api/error_detail.h"

namespace orvantis::api {

std::optional<std::string> detailOf(const nlohmann::json& body) {
  // On a body that is not an object, find gives end(), so such a body yields none.
  const auto detail = body.find("detail");
  if (detail == body.end()) return std::nullopt;
  if (detail->is_string() && !detail->get_ref<const std::string&>().empty()) return detail->get<std::string>();
  if (detail->is_array() && !detail->empty() && detail->front().is_object()) {
    const auto message = detail->front().find("msg");
    if (message != detail->front().end() && message->is_string()) return message->get<std::string>();
  }
  return std::nullopt;
}

}  // namespace orvantis::api
