// Routes under /auth: sign-in, registration, session rotation and sign-out,
// the signed-in user, e-mail verification and password recovery.

#include "tools/devservice/auth_actions.h"
#include "tools/devservice/route_support.h"
#include "tools/devservice/routes.h"
#include "tools/devservice/session_cookies.h"

namespace orvantis::devservice {
namespace {

using BodyHandler = std::function<HttpResponse(const Json&)>;

// Parses the JSON body first; anything but an object is a validation error.
RouteHandler withBody(BodyHandler handler) {
  // The handler is moved into the closure, which therefore owns it for as long as the route
  // exists. The parsed body lives only for the call, so a handler must copy whatever it wants to
  // keep.
  return [handler = std::move(handler)](const RouteCall& call) {
    const auto body = jsonObjectBody(call.request);
    if (!body) return validationAnswer("body", "a JSON object is required");
    return handler(*body);
  };
}

// Optional members are written as null when unset, so the set of keys is the same for every
// account.
Json userJson(const AccountEntry& account) {
  Json user = {{"name", account.name},
               {"auth_type", "EMAIL"},
               {"is_email_verified", account.emailVerified},
               {"email", account.email},
               {"pending_email", account.pendingEmail ? Json(*account.pendingEmail) : Json()}};
  user["telegram_id"] = account.telegramId ? Json(*account.telegramId) : Json();
  user["username"] = account.username ? Json(*account.username) : Json();
  return user;
}

HttpResponse requestVerification(const RouteCall& call, AccountEntry& account) {
  const auto body = jsonObjectBody(call.request).value_or(Json::object());
  const std::string given = textMember(body, "email").value_or("");
  const std::string target = account.pendingEmail.value_or(account.email);
  if (!given.empty() && given != target) return detailAnswer(400, "Email does not match the account");
  // A verified account with a pending address passes, because it is the new address that still has
  // to be confirmed.
  if (account.emailVerified && !account.pendingEmail) return detailAnswer(409, "Email already verified");
  return jsonAnswer(200, Json{{"target_email", target}});
}

// Completes either a first verification or a change of address. Nothing on the account is touched
// until the code has matched, so a failed attempt can simply be repeated.
HttpResponse confirmVerification(ServiceState& state, const RouteCall& call, AccountEntry& account) {
  const auto body = jsonObjectBody(call.request).value_or(Json::object());
  if (textMember(body, "code").value_or("") != state.data.verificationCode) {
    return detailAnswer(400, "Invalid verification code");
  }
  // The exchange empties pendingEmail and yields its former value in one step, so the address
  // moves over and no finished change is left pending.
  if (account.pendingEmail) account.email = *std::exchange(account.pendingEmail, std::nullopt);
  account.emailVerified = true;
  return jsonAnswer(200, Json{{"status", "ok"}});
}

// Only records the wish to change. The account keeps its current email, and its verified flag,
// until confirmVerification moves the pending one over. A second request replaces the address of
// the first.
HttpResponse changeEmail(ServiceState& state, const RouteCall& call, AccountEntry& account) {
  const auto body = jsonObjectBody(call.request).value_or(Json::object());
  const std::string email = textMember(body, "email").value_or("");
  if (!plausibleEmail(email)) return validationAnswer("email", "value is not a valid email address");
  if (state.data.accountByEmail(email) != nullptr) return detailAnswer(409, "Email already registered");
  account.pendingEmail = email;
  return jsonAnswer(200, Json{{"pending_email", email}});
}

HttpResponse confirmRecovery(ServiceState& state, const Json& body) {
  const std::string newPassword = textMember(body, "new_password").value_or("");
  // Checked before the account and the code, so a password that is too short gets the same answer
  // whatever else the body holds.
  if (newPassword.size() < 8) return validationAnswer("new_password", "ensure this value has at least 8 characters");
  AccountEntry* account = state.data.accountByEmail(textMember(body, "email").value_or(""));
  // An unknown address and a wrong code give the same answer, in keeping with the request route,
  // which does not reveal whether an account exists. The null test must come first, since the
  // pointer is used right after this block.
  if (account == nullptr || textMember(body, "code").value_or("") != state.data.recoveryCode) {
    return detailAnswer(400, "Invalid recovery code");
  }
  account->password = newPassword;
  return jsonAnswer(200, Json{{"status", "ok"}});
}

}  // namespace

// Connects paths to the handlers above and to the shared actions. Wrappers run from the outside
// in: withBody, for one, settles the body before the action sees it. Lambdas hold the state by
// reference, so it must outlive the router.
void addAuthRoutes(Router& router, ServiceState& state) {
  router.add({"POST", apiPath("/auth/login"), kApiHosts,
              primaryOnly(withBody([&state](const Json& body) { return signIn(state, body); }))});
  router.add({"POST", apiPath("/auth/register"), kApiHosts,
              primaryOnly(withBody([&state](const Json& body) { return registerAccount(state, body); }))});
  router.add({"POST", apiPath("/auth/refresh"), kApiHosts, primaryOnly([&state](const RouteCall& call) {
                // The token is read from the cookie and not from a body. An absent cookie becomes
                // an empty string, which rotateSession answers with its own 401.
                return rotateSession(state, cookieValue(call.request, "refresh_token").value_or(""));
              })});
  router.add({"POST", apiPath("/auth/logout"), kApiHosts, [&state](const RouteCall& call) {
                // No sign-in is required: with a missing access cookie the session step is
                // skipped, yet the cookies are still cleared and the answer is 200. A client can
                // thus always drop its cookies, whatever state its session is in.
                if (auto access = cookieValue(call.request, "access_token")) state.sessions.closeByAccess(*access);
                HttpResponse answer = jsonAnswer(200, Json{{"status", "ok"}});
                clearSessionCookies(answer);
                return answer;
              }});
  router.add({"GET", apiPath("/auth/me"), kApiHosts, signedIn(state, [](const RouteCall&, AccountEntry& account) {
                return jsonAnswer(200, userJson(account));
              })});
  // Passed without a lambda because requestVerification needs no state and already has the
  // signature signedIn expects. The next two handlers need the state, so a lambda supplies it.
  router.add({"POST", apiPath("/auth/email/request-verification"), kApiHosts,
              signedIn(state, requestVerification)});
  router.add({"POST", apiPath("/auth/email/confirm"), kApiHosts,
              signedIn(state, [&state](const RouteCall& call, AccountEntry& account) {
                return confirmVerification(state, call, account);
              })});
  router.add({"POST", apiPath("/auth/email/change"), kApiHosts,
              signedIn(state, [&state](const RouteCall& call, AccountEntry& account) {
                return changeEmail(state, call, account);
              })});
  // Answers the same whether or not the address has an account.
  router.add({"POST", apiPath("/auth/password-recovery/request"), kApiHosts, withBody([](const Json& body) {
                if (!plausibleEmail(textMember(body, "email").value_or(""))) {
                  return validationAnswer("email", "value is not a valid email address");
                }
                return jsonAnswer(200, Json{{"status", "ok"}});
              })});
  router.add({"POST", apiPath("/auth/password-recovery/confirm"), kApiHosts,
              withBody([&state](const Json& body) { return confirmRecovery(state, body); })});
}

}  // namespace orvantis::devservice
