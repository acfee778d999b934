// The request primitive over the route between the primary host and the
// CDN, the session's rotation (sealed on the CDN) and sealed sign-in.

#include "app/core/api/orvantis_api.h"

#include "app/core/api/api_error.h"
#include "app/core/api/api_urls.h"
#include "app/core/api/diagnostic_action.h"
#include "app/core/api/error_detail.h"
#include "app/core/api/network_failure.h"
#include "app/core/api/transport_error.h"
#include "app/core/diagnostics/diagnostics.h"
#include "app/core/sealed/sealed_request.h"
#include "app/core/service_answers/answer_format_error.h"

namespace orvantis::api {
namespace {

// Rethrows the stored exception to look at its type. An error that is not an OrvantisApiException
// has no status, so comparing the result with 404, 405 or 401 is simply false for it.
std::optional<int> statusOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const OrvantisApiException& failure) {
    return failure.statusCode();
  } catch (...) {
    return std::nullopt;
  }
}

bool isCancellation(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiCancelled&) {
    return true;
  } catch (...) {
    return false;
  }
}

nlohmann::json objectOf(const QByteArray& body) {
  // The last argument turns parse exceptions off: broken or empty text gives a discarded value,
  // which is not an object and so becomes {}. A JSON list or number becomes {} too.
  nlohmann::json parsed = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
  return parsed.is_object() ? parsed : nlohmann::json::object();
}

[[noreturn]] void throwStorageFailure(std::exception_ptr cause) {
  throwWithCause(OrvantisApiException(ApiErrorKind::storage, kStorageUnavailable), cause);
}

}  // namespace

// The TLS source captures its own copy of the settings and calls tls() only when the transport
// asks for it. The renewal callback captures this, so the object must stay at its address, and the
// cookies must outlive it.
OrvantisApi::OrvantisApi(ApiSettings settings, SessionCookies& cookies, CdnFallbackWindow::Clock clock)
    : settings_(std::move(settings)),
      cookies_(cookies),
      transport_(std::make_unique<ApiTransport>([settings = settings_] { return settings.tls(); }, settings_.connectTimeout,
                                                settings_.receiveTimeout)),
      route_(settings_.primaryBase(), settings_.cdnBase(), std::move(clock)),
      renewal_([this](DiagnosticOperation operation) { return rotateSession(std::move(operation)); }) {}

// Sends one API request and returns its body as an object. It may call itself again, once the
// route has moved to the CDN or the session has been renewed; each repeat reads the route and the
// cookies afresh. Failures leave as exceptions, with a diagnostic record made for each exchange.
QCoro::Task<nlohmann::json> OrvantisApi::send(QString path, SendOptions options) {
  co_await route_.ensureSavedSessionRoute(cookies_, options.cancel);
  // Read before the request goes out, so that a later renewal is judged against the session this
  // request used and not against one renewed meanwhile.
  const std::uint64_t generation = renewal_.generation();
  const DiagnosticOperation operation = options.diagnosticOperation.value_or(DiagnosticOperation());
  // Stored back into the options so that a repeat is recorded under the same operation.
  options.diagnosticOperation = operation;
  // Kept from before the wait: another request may switch the route meanwhile, and the records and
  // the fallback window must describe the host this request really used.
  const bool viaCdn = route_.onCdn();
  const DiagnosticRoute route = viaCdn ? DiagnosticRoute::cdn : DiagnosticRoute::direct;
  const DiagnosticAction action = diagnosticAction(path);
  const DiagnosticStage stage =
      path == QStringLiteral("/auth/refresh") ? DiagnosticStage::refresh : DiagnosticStage::request;
  const QUrl url = urlOf(route_.base(), path);

  std::optional<ApiExchange> exchange;
  std::exception_ptr failure;
  try {
    exchange = co_await exchangeWithCookies(url, options);
  } catch (...) {
    failure = std::current_exception();
  }

  if (failure) {
    // Handled before the mapping, so a cancelled request neither counts as a failure of the
    // primary host nor starts a CDN repeat.
    if (isCancellation(failure)) {
      Diagnostics::current().record(DiagnosticSource::api, DiagnosticCode::stopped,
                                    {.stage = stage, .operation = operation, .action = action, .route = route});
      std::rethrow_exception(failure);
    }
    Diagnostics::current().record(
        DiagnosticSource::api, DiagnosticCode::failed,
        {.stage = stage, .error = failure, .operation = operation, .action = action, .route = route});
    // Stays empty for errors that are neither the client's own nor a transport failure, such as an
    // answer over the body limit; those are passed on unchanged.
    std::optional<OrvantisApiException> mapped;
    bool unsent = false;
    try {
      std::rethrow_exception(failure);
    } catch (const OrvantisApiException& own) {
      mapped = own;
    } catch (const TransportError& transport) {
      mapped = networkFailure(transport, settings_.serviceDomain);
      unsent = transport.provablyUnsent();
    } catch (...) {
    }
    if (!mapped) std::rethrow_exception(failure);
    const bool transportKind = isTransportKind(mapped->kind());
    if (!viaCdn && transportKind) route_.directFailed();
    // A change the service may already have received is never sent twice.
    const bool repeatable = options.method == "GET" || unsent;
    // A GET may be repeated after any transport failure, a POST only when it provably never left:
    // one that timed out waiting for its answer is thrown instead. The repeat runs on the CDN,
    // where this condition no longer holds.
    if (options.allowCdnFallbackOnTransportError && !route_.onCdn() && transportKind && repeatable) {
      route_.switchToCdn();
      co_return co_await send(path, options);
    }
    // An error such as a storage failure already carries its cause and is not wrapped again.
    if (!transportKind) std::rethrow_exception(failure);
    throwWithCause(*mapped, failure);
  }

  // Any status ends the preference for the CDN, a 500 as much as a 200, because it proves the host
  // can be reached.
  if (!viaCdn) route_.directAnswered();
  const int status = exchange->status;
  // The refresh request is excluded because renewal itself goes through send: renewing on its 401
  // would make the renewal depend on itself.
  const bool retry = status == 401 && options.retryOnUnauthorized && path != QStringLiteral("/auth/refresh");
  const DiagnosticCode code =
      retry ? DiagnosticCode::rejected : (status > 299 ? DiagnosticCode::failed : DiagnosticCode::succeeded);
  std::exception_ptr answerError;
  if (status >= 300) {
    // Made only for the record below; the exception thrown later carries the service's own reason
    // when there is one.
    answerError =
        std::make_exception_ptr(OrvantisApiException(ApiErrorKind::server, "HTTP " + std::to_string(status), status));
  }
  Diagnostics::current().record(DiagnosticSource::api, code,
                                {.stage = stage,
                                 .severity = retry ? std::optional(DiagnosticSeverity::info) : std::nullopt,
                                 .error = answerError,
                                 .operation = operation,
                                 .action = action,
                                 .route = route});

  bool renewed = false;
  if (retry) {
    // False means the service no longer accepts the session, and the original 401 is then reported
    // below. Other renewal failures are thrown from here.
    auto renewal = renewal_.renew(options.cancel, generation, operation);
    renewed = co_await std::move(renewal);
  }
  if (renewed) {
    // Limits a call to one renewal: a second 401 goes straight to the error path.
    options.retryOnUnauthorized = false;
    co_return co_await send(path, options);
  }

  const nlohmann::json body = objectOf(exchange->body);
  if (status <= 299) {
    // Checked only for success statuses: a 200 where 202 was expected is a format error, while a
    // 409 still reports its own reason below.
    if (options.expectedStatusCode && *options.expectedStatusCode != status) {
      throw answers::AnswerFormatError("Unexpected " + options.method.toStdString() + " response for " +
                                       path.toStdString());
    }
    co_return body;
  }
  if (status == 401 && route_.onCdn()) {
    // A session that exists only for the primary host cannot be used here.
    const LoadedCookies direct = co_await loadCookies(urlOf(route_.directOrigin(), path));
    const LoadedCookies here = co_await loadCookies(url);
    if (!direct.header.isEmpty() && here.header.isEmpty()) {
      route_.leaveCdnAtNextAttempt();
      // Thrown without the 401, so that rotateSession does not take it for a session that is gone.
      throw OrvantisApiException(ApiErrorKind::routeUnavailable, "Session unavailable on fallback route");
    }
  }
  const bool refusedOnCdn = status == 405 && route_.onCdn();
  // The mark is provisional: a sealed request that succeeds afterwards removes it through keepCdn.
  if (refusedOnCdn) route_.leaveCdnAtNextAttempt();
  // The status is kept even for routeUnavailable, because rotateSession and plainOrSealedSignIn
  // look for the 405. Without a reason in the body the text is, for example, "HTTP 503".
  throw OrvantisApiException(refusedOnCdn ? ApiErrorKind::routeUnavailable : ApiErrorKind::server,
                             detailOf(body).value_or("HTTP " + std::to_string(status)), status);
}

QCoro::Task<std::optional<nlohmann::json>> OrvantisApi::sendUnless404(QString path, SendOptions options) {
  std::exception_ptr failure;
  try {
    co_return co_await send(std::move(path), std::move(options));
  } catch (...) {
    failure = std::current_exception();
  }
  // Only a 404 becomes an empty result; every other failure keeps its type and cause.
  if (statusOf(failure) == 404) co_return std::nullopt;
  std::rethrow_exception(failure);
}

// Wraps one exchange in the session's cookies: loads those for the URL, sends them, and stores
// what the answer sets before the caller sees it.
QCoro::Task<ApiExchange> OrvantisApi::exchangeWithCookies(QUrl url, const SendOptions& options) {
  const LoadedCookies cookies = co_await loadCookies(url);
  const QByteArray body = options.body ? QByteArray::fromStdString(options.body->dump()) : QByteArray();
  ApiRequest request{.method = options.method,
                     .url = url,
                     .body = body,
                     .cookieHeader = cookies.header,
                     .contentType = QByteArrayLiteral("application/json")};
  auto sending = transport_->send(std::move(request), options.cancel);
  ApiExchange exchange = co_await std::move(sending);
  // A redirect's or another origin's cookies are never the session's.
  const bool redirect = exchange.status >= 300 && exchange.status <= 399;
  if (exchange.setCookies.isEmpty() || redirect || !sameOrigin(exchange.finalUrl, url)) co_return exchange;
  std::exception_ptr failure;
  try {
    // The epoch from loading goes back to the jar, tying these cookies to the state the request
    // was made from.
    auto saving = cookies_.save(url, exchange.setCookies, cookies.epoch, options.cancel);
    co_await std::move(saving);
  } catch (...) {
    failure = std::current_exception();
  }
  // The service has already answered at this point, yet the request fails: going on without the
  // new cookies would leave the saved session behind the service's.
  if (failure) throwStorageFailure(failure);
  co_return exchange;
}

QCoro::Task<LoadedCookies> OrvantisApi::loadCookies(QUrl url) {
  std::exception_ptr failure;
  try {
    auto loading = cookies_.load(url);
    LoadedCookies loaded = co_await std::move(loading);
    co_return loaded;
  } catch (...) {
    failure = std::current_exception();
  }
  throwStorageFailure(failure);
}

// Called by renewal_. True means the session was refreshed, false that the service answered 401;
// all else is thrown, so a network failure is not mistaken for a signed-out session.
QCoro::Task<bool> OrvantisApi::rotateSession(DiagnosticOperation operation) {
  std::exception_ptr failure;
  try {
    auto request =
        send(QString::fromLatin1("/auth/refresh"),
              {.method = "POST", .retryOnUnauthorized = false, .diagnosticOperation = operation});
    co_await std::move(request);
  } catch (...) {
    // Carried out of the handler because C++ does not allow co_await inside a catch block, and the
    // sealed attempt needs one.
    failure = std::current_exception();
  }
  // The CDN refuses the plain refresh: send it sealed.
  if (failure && statusOf(failure) == 405 && route_.onCdn()) {
    // The sealed attempt's outcome replaces the 405 entirely, so its own 401 can still give false
    // below.
    failure = nullptr;
    try {
      co_await sealedRefresh(operation);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (!failure) co_return true;
  // The session is gone.
  if (statusOf(failure) == 401) co_return false;
  std::rethrow_exception(failure);
}

// Sends the refresh token inside a sealed path instead of relying on the cookie. Success is seen
// only in the absence of an exception; new cookies are stored by exchangeWithCookies on the way.
QCoro::Task<> OrvantisApi::sealedRefresh(DiagnosticOperation operation) {
  std::optional<QString> refreshToken;
  std::exception_ptr failure;
  try {
    const QUrl refreshUrl = urlOf(route_.base(), QString::fromLatin1("/auth/refresh"));
    auto reading = cookies_.refreshTokenFor(refreshUrl);
    refreshToken = co_await std::move(reading);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    Diagnostics::current().record(DiagnosticSource::storage, DiagnosticCode::failed,
                                  {.stage = DiagnosticStage::read,
                                   .error = failure,
                                   .operation = operation,
                                   .action = DiagnosticAction::refresh,
                                   .route = DiagnosticRoute::cdn});
    throwStorageFailure(failure);
  }
  // Without a token for the CDN there is nothing to seal, and no request is made.
  if (!refreshToken) {
    throw OrvantisApiException(ApiErrorKind::routeUnavailable, "Session unavailable on fallback route");
  }
  const std::string token = sealed::SealedRequest::sealTo(
      settings_.sealingPublicKey, "refresh", nlohmann::ordered_json{{"refresh_token", refreshToken->toStdString()}});
  // Switching the renewal off is essential: this path is not /auth/refresh, so a 401 would
  // otherwise start a renewal from within the renewal.
  auto request = send(QString::fromLatin1("/sealed/") + QString::fromStdString(token),
                       {.retryOnUnauthorized = false, .diagnosticOperation = operation});
  co_await std::move(request);
  // Removes the mark the preceding 405 left, or the next account attempt would go back to the
  // primary host.
  route_.keepCdn();
}

// Tries the plain request on the primary host and falls back to a sealed one on the CDN. On a CDN
// route that was not marked for leaving, the plain attempt is skipped.
QCoro::Task<nlohmann::json> OrvantisApi::plainOrSealedSignIn(std::string action, const CancelToken* cancel,
                                                             QString plainPath, nlohmann::ordered_json body) {
  route_.beginAccountAttempt(cancel);
  if (!route_.onCdn()) {
    std::exception_ptr failure;
    try {
      // Gets a copy of the body, since the original is still needed for sealing. A 401 here
      // refuses the sign-in and says nothing about an old session, so renewal is off.
      auto plain = send(plainPath, {.method = "POST", .body = body, .retryOnUnauthorized = false, .cancel = cancel});
      co_return co_await std::move(plain);
    } catch (...) {
      failure = std::current_exception();
    }
    bool movesToCdn = false;
    try {
      std::rethrow_exception(failure);
    } catch (const OrvantisApiException& refused) {
      // Only an unreachable host or a 405 leads to the CDN; a 401 for wrong credentials is final
      // and goes to the caller.
      movesToCdn = isTransportKind(refused.kind()) || refused.statusCode() == 405;
    } catch (...) {
    }
    if (!movesToCdn) std::rethrow_exception(failure);
    // Does nothing if send has already switched the route.
    route_.switchToCdn();
  }
  const std::string token = sealed::SealedRequest::sealTo(settings_.sealingPublicKey, action, body);
  auto sealedRequest = send(QString::fromLatin1("/sealed/") + QString::fromStdString(token),
                             {.retryOnUnauthorized = false, .cancel = cancel});
  nlohmann::json answer = co_await std::move(sealedRequest);
  // Reached only after a successful answer; a refused sealed request leaves the mark as it was.
  route_.keepCdn();
  co_return answer;
}

}  // namespace orvantis::api
