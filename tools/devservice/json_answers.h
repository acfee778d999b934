#pragma once
// Building answers: JSON bodies, `detail` errors, plain text, no content.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tools/devservice/http_message.h"

namespace orvantis::devservice {

using Json = nlohmann::ordered_json;

HttpResponse jsonAnswer(int status, const Json& body);
HttpResponse detailAnswer(int status, const std::string& detail);
HttpResponse textAnswer(int status, std::string body, std::string contentType = "text/plain; charset=utf-8");
HttpResponse noContent();

// The request body when it is a JSON object.
std::optional<Json> jsonObjectBody(const HttpRequest& request);

// A text member of an object, or none when it is absent or not a text.
std::optional<std::string> textMember(const Json& object, const char* key);

}  // namespace orvantis::devservice
