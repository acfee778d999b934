#pragma once
// What route handlers share: the API base path, the hosts that serve the
// API, and guards for signed-in routes and for routes the CDN refuses.

#include <functional>
#include <string>
#include <vector>

#include "tools/devservice/router.h"
#include "tools/devservice/service_state.h"

namespace orvantis::devservice {

std::string apiPath(const std::string& suffix);

inline const std::vector<HostRole> kApiHosts = {HostRole::primary, HostRole::cdn};

using AccountHandler = std::function<HttpResponse(const RouteCall&, AccountEntry&)>;

// Answers 401 unless the request carries a live access_token cookie.
RouteHandler signedIn(ServiceState& state, AccountHandler handler);

// Answers 405 on the CDN host, where only sealed requests may authenticate.
RouteHandler primaryOnly(RouteHandler handler);

// 422 with a validation list, as the client reads it ("detail"[0]."msg").
HttpResponse validationAnswer(const std::string& field, const std::string& message);

bool plausibleEmail(const std::string& email);

}  // namespace orvantis::devservice
