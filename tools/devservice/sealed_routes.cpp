// GET /sealed/{token}: a sign-in, registration or session refresh carried in
// an envelope only the service can open. Its answer is the plain endpoint's.

#include <regex>

#include "tools/devservice/auth_actions.h"
#include "tools/devservice/route_support.h"
#include "tools/devservice/routes.h"
#include "tools/devservice/sealed_envelope.h"

namespace orvantis::devservice {
namespace {

// Only one spelling is accepted, 24 lowercase hex digits, so the same number cannot come back in
// uppercase and pass as a new one in the replay map, which compares strings exactly.
bool validNonce(const std::string& nonce) {
  static const std::regex pattern("^[0-9a-f]{24}$");
  return std::regex_match(nonce, pattern);
}

HttpResponse openAndDispatch(ServiceState& state, const std::string& token) {
  const auto plaintext = openSealedToken(token, state.keys.sealing.get());
  if (!plaintext) return detailAnswer(400, "Sealed request could not be opened");
  // Exceptions are turned off, so text that is not JSON comes back as a discarded value and is
  // answered with 400.
  Json payload = Json::parse(*plaintext, nullptr, false);
  if (payload.is_discarded() || !payload.is_object()) return detailAnswer(400, "Sealed request is not an object");
  const auto action = textMember(payload, "act");
  const auto nonce = textMember(payload, "n");
  const auto timestamp = payload.find("ts");
  if (!action || !nonce || !validNonce(*nonce) || timestamp == payload.end() || !timestamp->is_number_integer()) {
    return detailAnswer(400, "Sealed request is malformed");
  }
  // Runs after the shape checks, so a malformed request does not use up its number. A fresh
  // verdict records the number, so the token is spent even if the action below fails: sending it
  // again is answered 401.
  switch (state.freshness.admit(timestamp->get<std::int64_t>(), *nonce, state.now())) {
    case SealedFreshness::Verdict::stale: return detailAnswer(401, "Sealed request expired");
    case SealedFreshness::Verdict::replayed: return detailAnswer(401, "Sealed request replayed");
    case SealedFreshness::Verdict::fresh: break;
  }
  Json body = payload;
  // The envelope's own members are dropped so the action functions see only the request fields.
  for (const char* envelopeKey : {"act", "ts", "n"}) body.erase(envelopeKey);
  if (*action == "login") return signIn(state, body);
  if (*action == "register") return registerAccount(state, body);
  if (*action == "refresh") return rotateSession(state, textMember(body, "refresh_token").value_or(""));
  return detailAnswer(400, "Unknown sealed action");
}

}  // namespace

void addSealedRoutes(Router& router, ServiceState& state) {
  router.add({"GET", apiPath("/sealed/{token}"), kApiHosts, [&state](const RouteCall& call) {
                return openAndDispatch(state, call.params.at("token"));
              }});
}

}  // namespace orvantis::devservice
