#pragma once
// The session cookies on the wire: `access_token` and `refresh_token`,
// host-only, Secure, HttpOnly, scoped to the API base path, with an expiry.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/devservice/http_message.h"
#include "tools/devservice/session_store.h"

namespace orvantis::devservice {

inline constexpr std::string_view kApiBase = "/api/v1/public";

// Adds the two Set-Cookie headers of a fresh session.
void setSessionCookies(HttpResponse& response, const SessionTokens& tokens, const SessionStore& store,
                       std::int64_t now);

// Adds Set-Cookie headers that expire both cookies at once.
void clearSessionCookies(HttpResponse& response);

// The value of a cookie in the request's Cookie headers.
std::optional<std::string> cookieValue(const HttpRequest& request, std::string_view name);

}  // namespace orvantis::devservice
