// Sign-in, registration, the signed-in user, sign-out, e-mail verification
// and password recovery.

#include "app/core/api/api_error.h"
#include "app/core/api/api_urls.h"
#include "app/core/api/network_failure.h"
#include "app/core/api/orvantis_api.h"
#include "app/core/diagnostics/diagnostics.h"
#include "app/core/service_answers/json_fields.h"

namespace orvantis::api {

// The strings are taken by value so that they live in the coroutine's frame across suspension. The
// cancel token is only a pointer, so the caller must keep it alive until the task ends; that holds
// for the other operations here that take one.
QCoro::Task<> OrvantisApi::login(QString email, QString password, const CancelToken* cancel) {
  // Built apart: an initializer list may not live across a suspension (gcc 12).
  nlohmann::ordered_json body = {{"email", email.toStdString()}, {"password", password.toStdString()}};
  auto request = plainOrSealedSignIn("login", cancel, QString::fromLatin1("/auth/login"), std::move(body));
  co_await std::move(request);
}

QCoro::Task<std::optional<bool>> OrvantisApi::register_(RegistrationForm form, const CancelToken* cancel) {
  auto request = plainOrSealedSignIn("register", cancel, QString::fromLatin1("/auth/register"), registrationBody(form));
  // The body of the answer is needed here, unlike in login, because it tells whether the referral
  // was applied.
  const nlohmann::json answer = co_await std::move(request);
  co_return referralApplied(answer);
}

QCoro::Task<OrvantisUser> OrvantisApi::me(const CancelToken* cancel) {
  // The attempt is announced to route_ before the request is created, and the e-mail and password
  // recovery calls below keep the same order.
  route_.beginAccountAttempt(cancel);
  auto request = send(QString::fromLatin1("/auth/me"), {.cancel = cancel});
  co_return OrvantisUser::fromJson(co_await std::move(request));
}

// Signs out on the server first and then clears the local cookies, whatever the server said. A
// failed request is only recorded, so the caller sees success as long as the cookies are cleared.
// There is no cancel token, so a caller cannot stop it between the two steps through one.
QCoro::Task<> OrvantisApi::logout() {
  std::exception_ptr failure;
  try {
    auto request = send(QString::fromLatin1("/auth/logout"), {.method = "POST"});
    co_await std::move(request);
  } catch (...) {
    // The exception is stored and dealt with after the block because C++ does not allow co_await
    // inside a catch handler, and the clearing below has to be awaited on this path too.
    failure = std::current_exception();
  }
  if (failure) {
    Diagnostics::current().record(DiagnosticSource::api, DiagnosticCode::failed,
                                  {.stage = DiagnosticStage::request, .error = failure});
  }
  std::exception_ptr clearFailure;
  try {
    co_await cookies_.clear();
  } catch (...) {
    clearFailure = std::current_exception();
  }
  // A failure to clear does reach the caller, since the saved session may still be there. Its kind
  // is storage, which isTransportKind does not count as a reason to change route.
  if (clearFailure) throwWithCause(OrvantisApiException(ApiErrorKind::storage, kStorageUnavailable), clearFailure);
}

QCoro::Task<std::optional<QString>> OrvantisApi::requestEmailVerification(QString email, const CancelToken* cancel) {
  route_.beginAccountAttempt(cancel);
  const QString trimmed = email.trimmed();
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  if (!trimmed.isEmpty()) body["email"] = trimmed.toStdString();
  // CDN fallback is turned off for this POST. After a timeout nobody can tell whether the primary
  // host has already acted, and a repeat over another route could ask for a second message.
  auto request = send(QString::fromLatin1("/auth/email/request-verification"),
                       {.method = "POST", .body = body, .allowCdnFallbackOnTransportError = false, .cancel = cancel});
  const nlohmann::json answer = co_await std::move(request);
  co_return answers::optionalText(answer, "target_email");
}

QCoro::Task<> OrvantisApi::confirmEmailVerification(QString code, const CancelToken* cancel) {
  route_.beginAccountAttempt(cancel);
  // A pasted code often brings blanks or a newline along, so the ends are trimmed; blanks inside
  // it stay.
  nlohmann::ordered_json body = {{"code", code.trimmed().toStdString()}};
  auto request =
      send(QString::fromLatin1("/auth/email/confirm"),
            {.method = "POST", .body = std::move(body), .allowCdnFallbackOnTransportError = false, .cancel = cancel});
  co_await std::move(request);
}

QCoro::Task<> OrvantisApi::changeEmail(QString email, const CancelToken* cancel) {
  route_.beginAccountAttempt(cancel);
  // Unlike in requestEmailVerification, the key is sent even when the trimmed address is empty,
  // which leaves the refusal to the server.
  nlohmann::ordered_json body = {{"email", email.trimmed().toStdString()}};
  auto request =
      send(QString::fromLatin1("/auth/email/change"),
            {.method = "POST", .body = std::move(body), .allowCdnFallbackOnTransportError = false, .cancel = cancel});
  co_await std::move(request);
}

QCoro::Task<> OrvantisApi::requestPasswordRecovery(QString email, const CancelToken* cancel) {
  route_.beginAccountAttempt(cancel);
  // The address goes out exactly as given, without trimming, so a caller that takes it from an
  // input field has to tidy it first.
  nlohmann::ordered_json body = {{"email", email.toStdString()}};
  // The retry on an unauthorized answer is turned off as well: a person recovering a password has
  // no working sign-in that a retry could build on.
  auto request =
      send(QString::fromLatin1("/auth/password-recovery/request"), {.method = "POST",
                                                                     .body = std::move(body),
                                                                     .retryOnUnauthorized = false,
                                                                     .allowCdnFallbackOnTransportError = false,
                                                                     .cancel = cancel});
  co_await std::move(request);
}

QCoro::Task<> OrvantisApi::confirmPasswordRecovery(QString email, QString code, QString newPassword,
                                                   const CancelToken* cancel) {
  route_.beginAccountAttempt(cancel);
  // All three values are sent unchanged. For the password this matters, as blanks at its ends are
  // part of it.
  nlohmann::ordered_json body = {
      {"email", email.toStdString()}, {"code", code.toStdString()}, {"new_password", newPassword.toStdString()}};
  auto request =
      send(QString::fromLatin1("/auth/password-recovery/confirm"), {.method = "POST",
                                                                     .body = std::move(body),
                                                                     .retryOnUnauthorized = false,
                                                                     .allowCdnFallbackOnTransportError = false,
                                                                     .cancel = cancel});
  co_await std::move(request);
}

// Looks for a saved session under the direct origin and asks about the CDN address only when there
// is none, so one hit on either is enough. Only the cookie store is asked; whether the server
// still accepts the session is not tested.
QCoro::Task<bool> OrvantisApi::hasSavedAccountSession() {
  std::exception_ptr failure;
  try {
    const QUrl direct = meUrlOf(route_.directOrigin());
    auto onDirect = cookies_.hasAccountSession(direct);
    if (co_await std::move(onDirect)) co_return true;
    const QUrl cdn = meUrlOf(route_.cdnBase());
    auto onCdn = cookies_.hasAccountSession(cdn);
    const bool found = co_await std::move(onCdn);
    co_return found;
  } catch (...) {
    failure = std::current_exception();
  }
  // Reached only through the catch block, since both outcomes of the try return. An unreadable
  // store thus becomes an error of kind storage and is not mistaken for "no session".
  throwWithCause(OrvantisApiException(ApiErrorKind::storage, kStorageUnavailable), failure);
}

}  // namespace orvantis::api
