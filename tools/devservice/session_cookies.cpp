/*
 * Writes the session cookies into response headers and reads cookies back from request headers.
 * Setting and clearing share one formatter, so name, path and flags agree, which a browser needs
 * to replace a stored cookie.
 */
#include "tools/devservice/session_cookies.h"

#include "tools/devservice/time_text.h"

namespace orvantis::devservice {
namespace {

// States the expiry twice, relative and absolute: a lifetime of 900 gives Max-Age=900 and an
// Expires date at now + 900. No Domain is written, which makes the cookie host-only.
std::string cookieHeader(std::string_view name, std::string_view value, std::int64_t lifetime, std::int64_t now) {
  std::string text(name);
  text += "=";
  text += value;
  text += "; Path=";
  text += kApiBase;
  text += "; Max-Age=" + std::to_string(lifetime);
  text += "; Expires=" + httpDate(now + lifetime);
  text += "; Secure; HttpOnly; SameSite=Lax";
  return text;
}

}  // namespace

void setSessionCookies(HttpResponse& response, const SessionTokens& tokens, const SessionStore& store,
                       std::int64_t now) {
  response.headers.emplace_back("Set-Cookie", cookieHeader("access_token", tokens.access, store.accessLifetime(), now));
  response.headers.emplace_back("Set-Cookie",
                                cookieHeader("refresh_token", tokens.refresh, store.refreshLifetime(), now));
}

void clearSessionCookies(HttpResponse& response) {
  // Zero for both numbers gives Max-Age=0 and an Expires date at the Unix epoch.
  response.headers.emplace_back("Set-Cookie", cookieHeader("access_token", "", 0, 0));
  response.headers.emplace_back("Set-Cookie", cookieHeader("refresh_token", "", 0, 0));
}

std::optional<std::string> cookieValue(const HttpRequest& request, std::string_view name) {
  for (const auto& [header, value] : request.headers) {
    // The comparison is exact, so header names must already be lowercase here.
    if (header != "cookie") continue;
    std::string_view rest(value);
    while (!rest.empty()) {
      const std::size_t end = rest.find(';');
      std::string_view pair = rest.substr(0, end);
      while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
      // Splits at the first equals sign, so "a=1; t=x=y" asked for "t" gives "x=y". A pair without
      // one is skipped.
      const std::size_t equals = pair.find('=');
      if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
        return std::string(pair.substr(equals + 1));
      }
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  return std::nullopt;
}

}  // namespace orvantis::devservice
