/*
 * Builds HTTP answers and reads JSON request bodies, reporting unusable input as none.
 */
#include "tools/devservice/json_answers.h"

namespace orvantis::devservice {

// Strings in the body must be valid UTF-8, because dump() throws on anything else.
HttpResponse jsonAnswer(int status, const Json& body) {
  return {status, {{"Content-Type", "application/json"}}, body.dump()};
}

HttpResponse detailAnswer(int status, const std::string& detail) {
  return jsonAnswer(status, Json{{"detail", detail}});
}

HttpResponse textAnswer(int status, std::string body, std::string contentType) {
  return {status, {{"Content-Type", std::move(contentType)}}, std::move(body)};
}

HttpResponse noContent() { return {204, {}, {}}; }

std::optional<Json> jsonObjectBody(const HttpRequest& request) {
  // The false turns a parse error into a discarded value instead of an exception; valid arrays and
  // scalars are refused too.
  Json body = Json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return std::nullopt;
  return body;
}

std::optional<std::string> textMember(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace orvantis::devservice
