// The request primitive, the route between the primary host and the CDN,
// and the renewal of the session on 401.

#include "app/core/api/orvantis_api.h"

#include "app/core/api/api_error.h"
#include "app/core/api/api_urls.h"
#include "app/core/api/diagnostic_action.h"
#include "app/core/api/error_detail.h"
#include "app/core/api/network_failure.h"
#include "app/core/api/transport_error.h"
#include "app/core/diagnostics/diagnostics.h"
#include "app/core/sealed/sealed_request.h"

namespace orvantis::api {
namespace {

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
  nlohmann::json parsed = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
  return parsed.is_object() ? parsed : nlohmann::json::object();
}

[[noreturn]] void throwStorageFailure(std::exception_ptr cause) {
  throwWithCause(OrvantisApiException(ApiErrorKind::storage, kStorageUnavailable), cause);
}

}  // namespace

OrvantisApi::OrvantisApi(ApiSettings settings, SessionCookies& cookies, CdnFallbackWindow::Clock clock)
    : settings_(std::move(settings)),
      cookies_(cookies),
      transport_(std::make_unique<ApiTransport>([settings = settings_] { return settings.tls(); }, settings_.connectTimeout,
                                                settings_.receiveTimeout)),
      directOrigin_(settings_.primaryBase()),
      cdnBase_(settings_.cdnBase()),
      cdnWindow_(std::move(clock)) {}

QCoro::Task<nlohmann::json> OrvantisApi::send(QString path, SendOptions options) {
  co_await ensureSavedSessionRoute(options.cancel);
  const std::uint64_t generation = sessionGeneration_;
  const DiagnosticOperation operation = options.diagnosticOperation.value_or(DiagnosticOperation());
  options.diagnosticOperation = operation;
  const bool viaCdn = onCdnRoute_;
  const DiagnosticRoute route = viaCdn ? DiagnosticRoute::cdn : DiagnosticRoute::direct;
  const DiagnosticAction action = diagnosticAction(path);
  const DiagnosticStage stage =
      path == QStringLiteral("/auth/refresh") ? DiagnosticStage::refresh : DiagnosticStage::request;
  const QUrl url = urlOf(currentBase(), path);

  std::optional<ApiExchange> exchange;
  std::exception_ptr failure;
  try {
    exchange = co_await exchangeWithCookies(url, options);
  } catch (...) {
    failure = std::current_exception();
  }

  if (failure) {
    if (isCancellation(failure)) {
      Diagnostics::current().record(DiagnosticSource::api, DiagnosticCode::stopped,
                                    {.stage = stage, .operation = operation, .action = action, .route = route});
      std::rethrow_exception(failure);
    }
    Diagnostics::current().record(
        DiagnosticSource::api, DiagnosticCode::failed,
        {.stage = stage, .error = failure, .operation = operation, .action = action, .route = route});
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
    if (!viaCdn && transportKind) cdnWindow_.directFailed();
    // A change the service may already have received is never sent twice.
    const bool repeatable = options.method == "GET" || unsent;
    if (options.allowCdnFallbackOnTransportError && !onCdnRoute_ && transportKind && repeatable) {
      switchToCdn();
      co_return co_await send(path, options);
    }
    if (!transportKind) std::rethrow_exception(failure);
    throwWithCause(*mapped, failure);
  }

  if (!viaCdn) cdnWindow_.clear();
  const int status = exchange->status;
  const bool retry = status == 401 && options.retryOnUnauthorized && path != QStringLiteral("/auth/refresh");
  const DiagnosticCode code =
      retry ? DiagnosticCode::rejected : (status > 299 ? DiagnosticCode::failed : DiagnosticCode::succeeded);
  std::exception_ptr answerError;
  if (status >= 300) {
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
    auto renewal = tryRefresh(options.cancel, generation, operation);
    renewed = co_await std::move(renewal);
  }
  if (renewed) {
    options.retryOnUnauthorized = false;
    co_return co_await send(path, options);
  }

  const nlohmann::json body = objectOf(exchange->body);
  if (status <= 299) {
    if (options.expectedStatusCode && *options.expectedStatusCode != status) {
      throw ApiFormatError("Unexpected " + options.method.toStdString() + " response for " + path.toStdString());
    }
    co_return body;
  }
  if (status == 401 && onCdnRoute_) {
    // A session that exists only for the primary host cannot be used here.
    const LoadedCookies direct = co_await loadCookies(urlOf(directOrigin_, path));
    const LoadedCookies here = co_await loadCookies(url);
    if (!direct.header.isEmpty() && here.header.isEmpty()) {
      returnToDirect_ = true;
      throw OrvantisApiException(ApiErrorKind::routeUnavailable, "Session unavailable on fallback route");
    }
  }
  const bool refusedOnCdn = status == 405 && onCdnRoute_;
  if (refusedOnCdn) returnToDirect_ = true;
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
  if (statusOf(failure) == 404) co_return std::nullopt;
  std::rethrow_exception(failure);
}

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
    auto saving = cookies_.save(url, exchange.setCookies, cookies.epoch, options.cancel);
    co_await std::move(saving);
  } catch (...) {
    failure = std::current_exception();
  }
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

void OrvantisApi::beginAccountAttempt(const CancelToken* cancel) {
  throwIfCancelled(cancel);
  if (!returnToDirect_) return;
  returnToDirect_ = false;
  onCdnRoute_ = false;
}

void OrvantisApi::switchToCdn() {
  if (onCdnRoute_) return;
  onCdnRoute_ = true;
  Diagnostics::current().record(DiagnosticSource::api, DiagnosticCode::started, {.stage = DiagnosticStage::request});
}

QCoro::Task<> OrvantisApi::ensureSavedSessionRoute(const CancelToken* cancel) {
  throwIfCancelled(cancel);
  if (savedRouteChecked_) co_return;
  std::exception_ptr failure;
  try {
    std::function<QCoro::Task<>()> check = [this] { return restoreSavedSessionRoute(); };
    co_await savedRouteCheck_.run(std::move(check));
    savedRouteChecked_ = true;
  } catch (...) {
    failure = std::current_exception();
  }
  throwIfCancelled(cancel);
  if (!failure) co_return;
  // The next request checks again.
  Diagnostics::current().record(DiagnosticSource::api, DiagnosticCode::failed,
                                {.stage = DiagnosticStage::read, .error = failure});
  throwStorageFailure(failure);
}

QCoro::Task<> OrvantisApi::restoreSavedSessionRoute() {
  // Named locals: gcc 12 destroys temporaries inside a co_await expression twice.
  if (onCdnRoute_) co_return;
  const QUrl direct = meUrlOf(directOrigin_);
  auto onDirect = cookies_.hasAccountSession(direct);
  if (co_await std::move(onDirect)) co_return;
  const QUrl cdn = meUrlOf(cdnBase_);
  auto onCdn = cookies_.hasAccountSession(cdn);
  if (co_await std::move(onCdn)) switchToCdn();
}

QCoro::Task<bool> OrvantisApi::tryRefresh(const CancelToken* cancel, std::uint64_t generation,
                                           DiagnosticOperation operation) {
  throwIfCancelled(cancel);
  // Another request renewed the session after this one was sent.
  if (generation != sessionGeneration_) co_return true;
  // The rotation is shared by every request that met the 401: it runs under
  // no caller's token (the transport's deadlines bound it), and each caller
  // stops waiting on its own token.
  std::function<QCoro::Task<>()> rotation = [this, operation] { return rotateInto(operation); };
  if (!refreshInFlight_.running()) rotationStarter_ = cancel;
  auto shared = refreshInFlight_.run(std::move(rotation));
  co_await awaitUnlessCancelled(std::move(shared), cancel);
  co_return rotationSucceeded_;
}

QCoro::Task<> OrvantisApi::rotateInto(DiagnosticOperation operation) {
  auto rotating = rotateSession(std::move(operation));
  rotationSucceeded_ = co_await std::move(rotating);
}

QCoro::Task<bool> OrvantisApi::rotateSession(DiagnosticOperation operation) {
  std::exception_ptr failure;
  try {
    auto request =
        send(QString::fromLatin1("/auth/refresh"),
              {.method = "POST", .retryOnUnauthorized = false, .diagnosticOperation = operation});
    co_await std::move(request);
  } catch (...) {
    failure = std::current_exception();
  }
  // The CDN refuses the plain refresh: send it sealed.
  if (failure && statusOf(failure) == 405 && onCdnRoute_) {
    failure = nullptr;
    try {
      co_await sealedRefresh(operation);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (!failure) {
    ++sessionGeneration_;
    if (operationToken_ == nullptr || rotationStarter_ != operationToken_) ++foreignRotations_;
    co_return true;
  }
  // The session is gone.
  if (statusOf(failure) == 401) co_return false;
  std::rethrow_exception(failure);
}

QCoro::Task<> OrvantisApi::sealedRefresh(DiagnosticOperation operation) {
  std::optional<QString> refreshToken;
  std::exception_ptr failure;
  try {
    const QUrl refreshUrl = urlOf(currentBase(), QString::fromLatin1("/auth/refresh"));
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
  if (!refreshToken) {
    throw OrvantisApiException(ApiErrorKind::routeUnavailable, "Session unavailable on fallback route");
  }
  const std::string token = sealed::SealedRequest::sealTo(
      settings_.sealingPublicKey, "refresh", nlohmann::ordered_json{{"refresh_token", refreshToken->toStdString()}});
  auto request = send(QString::fromLatin1("/sealed/") + QString::fromStdString(token),
                       {.retryOnUnauthorized = false, .diagnosticOperation = operation});
  co_await std::move(request);
  returnToDirect_ = false;
}

QCoro::Task<nlohmann::json> OrvantisApi::plainOrSealedSignIn(std::string action, const CancelToken* cancel,
                                                             QString plainPath, nlohmann::ordered_json body) {
  beginAccountAttempt(cancel);
  if (!onCdnRoute_) {
    std::exception_ptr failure;
    try {
      auto plain = send(plainPath, {.method = "POST", .body = body, .retryOnUnauthorized = false, .cancel = cancel});
      co_return co_await std::move(plain);
    } catch (...) {
      failure = std::current_exception();
    }
    bool movesToCdn = false;
    try {
      std::rethrow_exception(failure);
    } catch (const OrvantisApiException& refused) {
      movesToCdn = isTransportKind(refused.kind()) || refused.statusCode() == 405;
    } catch (...) {
    }
    if (!movesToCdn) std::rethrow_exception(failure);
    switchToCdn();
  }
  const std::string token = sealed::SealedRequest::sealTo(settings_.sealingPublicKey, action, body);
  auto sealedRequest = send(QString::fromLatin1("/sealed/") + QString::fromStdString(token),
                             {.retryOnUnauthorized = false, .cancel = cancel});
  nlohmann::json answer = co_await std::move(sealedRequest);
  returnToDirect_ = false;
  co_return answer;
}

}  // namespace orvantis::api
