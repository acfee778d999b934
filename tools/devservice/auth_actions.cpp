/*
 * Carries out sign-in, registration and session rotation on the shared ServiceState and turns each
 * outcome into an HTTP answer. Members are checked in a fixed order and the first bad one decides
 * the answer, before any account is created or session opened. Sign-in and registration both
 * finish in withSession, which opens a session and attaches its cookies; rotation replaces the
 * tokens of an existing one.
 */
#include "tools/devservice/auth_actions.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "tools/devservice/route_support.h"
#include "tools/devservice/session_cookies.h"

namespace orvantis::devservice {
namespace {

constexpr std::size_t kMinimumPasswordLength = 8;

// The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
// sides. Its running time does not depend on where the bytes differ.
bool samePassword(const std::string& given, const std::string& stored) {
  return given.size() == stored.size() && CRYPTO_memcmp(given.data(), stored.data(), given.size()) == 0;
}

// Takes the finished answer by value, adds the cookies of a newly opened session and hands it
// back, so callers can build the body and status inline.
HttpResponse withSession(ServiceState& state, std::int64_t accountId, HttpResponse answer) {
  setSessionCookies(answer, state.sessions.open(accountId, state.now()), state.sessions, state.now());
  return answer;
}

// Accepts only the JSON literal true. A missing key, the string "true" or the number 1 all count
// as not accepted.
bool isTrue(const Json& body, const char* key) {
  const auto found = body.find(key);
  return found != body.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

HttpResponse signIn(ServiceState& state, const Json& body) {
  const auto email = textMember(body, "email");
  const auto password = textMember(body, "password");
  if (!email || email->empty()) return validationAnswer("email", "field required");
  if (!password || password->empty()) return validationAnswer("password", "field required");
  AccountEntry* account = state.data.accountByEmail(*email);
  // An unknown address and a wrong password share one answer, so the caller is not told which of
  // the two it was.
  if (account == nullptr || !samePassword(*password, account->password)) {
    return detailAnswer(401, "Invalid email or password");
  }
  return withSession(state, account->id, jsonAnswer(200, Json{{"status", "ok"}}));
}

HttpResponse registerAccount(ServiceState& state, const Json& body) {
  const auto email = textMember(body, "email");
  const auto password = textMember(body, "password");
  if (!email || !plausibleEmail(*email)) return validationAnswer("email", "value is not a valid email address");
  if (!password || password->size() < kMinimumPasswordLength) {
    return validationAnswer("password", "ensure this value has at least 8 characters");
  }
  // Either missing consent is reported under terms_accepted, so the field name alone does not tell
  // which one was absent.
  if (!isTrue(body, "terms_accepted") || !isTrue(body, "privacy_acknowledged")) {
    return validationAnswer("terms_accepted", "the terms and the privacy notice must be accepted");
  }
  if (state.data.accountByEmail(*email) != nullptr) return detailAnswer(409, "Email already registered");

  AccountEntry account;
  // The id is taken only after all checks have passed, so refused registrations use up none.
  account.id = state.data.nextId++;
  account.email = *email;
  account.password = *password;
  account.name = textMember(body, "name").value_or("");
  state.data.accounts.push_back(account);

  // The flag answers a code; without one the service says nothing about it.
  const auto referral = textMember(body, "referral_code");
  // Begins as an object so that a registration without a referral code answers {} and not null. An
  // unknown code does not stop the registration; it only makes referral_applied false.
  Json answer = Json::object();
  if (referral) {
    const auto& codes = state.data.referralCodes;
    answer["referral_applied"] = std::find(codes.begin(), codes.end(), *referral) != codes.end();
  }
  return withSession(state, account.id, jsonAnswer(201, answer));
}

HttpResponse rotateSession(ServiceState& state, const std::string& refreshToken) {
  if (refreshToken.empty()) return detailAnswer(401, "Refresh token missing");
  const RotationResult rotation = state.sessions.rotate(refreshToken, state.now());
  if (!rotation.tokens) {
    // Reuse and expiry have their own texts; any other refusal falls through to the last one.
    const char* reason = rotation.refusal == RefreshRefusal::reused    ? "Refresh token already used"
                         : rotation.refusal == RefreshRefusal::expired ? "Refresh token expired"
                                                                       : "Refresh token invalid";
    return detailAnswer(401, reason);
  }
  HttpResponse answer = jsonAnswer(200, Json{{"status", "ok"}});
  // The old refresh token has been given up by now, so the client has to take the new pair from
  // these cookies to rotate again.
  setSessionCookies(answer, *rotation.tokens, state.sessions, state.now());
  return answer;
}

}  // namespace orvantis::devservice
