#pragma once
// Sign-in, registration and session rotation, shared by the plain routes and
// by sealed requests (which carry the same bodies inside the envelope).

#include <string>

#include "tools/devservice/json_answers.h"
#include "tools/devservice/service_state.h"

namespace orvantis::devservice {

HttpResponse signIn(ServiceState& state, const Json& body);
HttpResponse registerAccount(ServiceState& state, const Json& body);
HttpResponse rotateSession(ServiceState& state, const std::string& refreshToken);

}  // namespace orvantis::devservice
