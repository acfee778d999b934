/*
 * Wraps route handlers in guards that can answer before the inner handler runs, and adds shared
 * checks and error answers. Each guard returns an ordinary route handler, so guards can be nested.
 */
#include "tools/devservice/route_support.h"

#include "tools/devservice/json_answers.h"
#include "tools/devservice/session_cookies.h"

namespace orvantis::devservice {

std::string apiPath(const std::string& suffix) { return std::string(kApiBase) + suffix; }

RouteHandler signedIn(ServiceState& state, AccountHandler handler) {
  return [&state, handler = std::move(handler)](const RouteCall& call) {
    const auto access = cookieValue(call.request, "access_token");
    const auto accountId = access ? state.sessions.accountForAccess(*access, state.now()) : std::nullopt;
    // A missing cookie, an unknown or expired session and an account no longer in the data all end
    // as null here and get the same 401.
    AccountEntry* account = accountId ? state.data.account(*accountId) : nullptr;
    if (account == nullptr) return detailAnswer(401, "Not authenticated");
    return handler(call, *account);
  };
}

RouteHandler primaryOnly(RouteHandler handler) {
  return [handler = std::move(handler)](const RouteCall& call) {
    if (call.host == HostRole::cdn) {
      HttpResponse refused = detailAnswer(405, "Method Not Allowed");
      // HTTP requires a 405 answer to name the allowed methods.
      refused.headers.emplace_back("Allow", "GET");
      return refused;
    }
    return handler(call);
  };
}

HttpResponse validationAnswer(const std::string& field, const std::string& message) {
  return jsonAnswer(422, Json{{"detail", Json::array({Json{{"loc", Json::array({"body", field})},
                                                          {"msg", message},
                                                          {"type", "value_error"}}})}});
}

bool plausibleEmail(const std::string& email) {
  const std::size_t at = email.find('@');
  return at != std::string::npos && at > 0 && at + 1 < email.size() && email.find('@', at + 1) == std::string::npos &&
         email.find(' ') == std::string::npos && email.find('.', at) != std::string::npos;
}

}  // namespace orvantis::devservice
