/*
 * Sorts a transport failure into the exception shown to the person, and rethrows with the original
 * error attached.
 */
#include "app/core/api/network_failure.h"

namespace orvantis::api {

OrvantisApiException networkFailure(const TransportError& error, const QString& serviceDomain) {
  // Time-outs are tested first, so an expired deadline is reported as one whatever error the reply
  // carries.
  if (error.timedOut() || error.error() == QNetworkReply::TimeoutError ||
      error.error() == QNetworkReply::ProxyTimeoutError) {
    return OrvantisApiException(ApiErrorKind::timeout, "Сервер не отвечает. Попробуйте ещё раз.");
  }
  if (error.socketFailure()) {
    return OrvantisApiException(ApiErrorKind::noConnection,
                                "Нет связи с " + serviceDomain.toStdString() + ". Проверьте интернет.");
  }
  return OrvantisApiException(ApiErrorKind::network, error.what());
}

void throwWithCause(const OrvantisApiException& failure, std::exception_ptr cause) {
  try {
    // Rethrowing makes `cause` the current exception, which throw_with_nested then captures;
    // `cause` must therefore not be null.
    std::rethrow_exception(cause);
  } catch (...) {
    std::throw_with_nested(failure);
  }
}

}  // namespace orvantis::api
