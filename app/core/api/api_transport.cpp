/*
 * Sends one request through a shared network manager and turns the finished reply into an
 * ApiExchange or an exception. The cancel token and the body limit both end a reply by aborting
 * it, so send wakes from the same wait in either case and works out afterwards what happened.
 * Retries, the choice of host and the storing of cookies are left to the caller.
 */
#include "app/core/api/api_transport.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <memory>

#include "app/core/api/api_error.h"
#include "app/core/api/request_deadline.h"
#include "app/core/api/transport_error.h"
#include "app/core/network/own_requests.h"
#include "app/core/service_answers/answer_format_error.h"

namespace orvantis::api {
namespace {

// Qt reports HTTP statuses of 400 and more as errors too; those and the
// statuses themselves are answers, the network-level ones are not.
bool isAnswer(const QNetworkReply& reply) {
  if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return false;
  const QNetworkReply::NetworkError error = reply.error();
  // A 404 arrives as ContentNotFoundError and counts as an answer. A connection dropped after the
  // headers of a 200 has a valid status too, but its error is a network-level one, so it does not
  // count.
  return error == QNetworkReply::NoError ||
         (error >= QNetworkReply::ContentAccessDenied && error != QNetworkReply::ProtocolFailure);
}

}  // namespace

ApiTransport::ApiTransport(TlsSource tls, std::chrono::milliseconds connectTimeout,
                           std::chrono::milliseconds receiveTimeout)
    : tlsSource_(std::move(tls)), connectTimeout_(connectTimeout), receiveTimeout_(receiveTimeout) {
  manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  network::bypassSystemProxy(manager_);
}

QCoro::Task<ApiExchange> ApiTransport::send(ApiRequest request, const CancelToken* cancel) {
  throwIfCancelled(cancel);
  QNetworkRequest networkRequest(request.url);
  // Built once and kept, so later requests do not read the certificates again.
  if (!tls_) tls_ = tlsSource_();
  networkRequest.setSslConfiguration(*tls_);
  networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  if (!request.contentType.isEmpty()) networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
  if (!request.cookieHeader.isEmpty()) networkRequest.setRawHeader("Cookie", request.cookieHeader);
  for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);

  QNetworkReply* reply = manager_.sendCustomRequest(networkRequest, request.method, request.body);
  const auto* deadline = new RequestDeadline(reply, connectTimeout_, receiveTimeout_);
  if (cancel != nullptr) QObject::connect(cancel, &CancelToken::cancelled, reply, &QNetworkReply::abort);
  // Shared, because the handler below belongs to the reply and may outlive this coroutine's frame.
  auto tooLarge = std::make_shared<bool>(false);
  if (bodyLimit_) {
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, tooLarge, limit = *bodyLimit_](qint64 received, qint64) {
                       // With a limit of 100, 100 bytes pass and 101 abort; the flag prevents a
                       // second abort if more progress is reported.
                       if (received <= limit || *tooLarge) return;
                       *tooLarge = true;
                       reply->abort();
                     });
  }

  co_await qCoro(reply).waitForFinished();
  // Resumed inside the reply's finished(): it may only go later.
  reply->deleteLater();
  // An abort leaves the same cancelled-operation error whoever caused it, so both causes are
  // tested before isAnswer; otherwise they would surface as a TransportError.
  throwIfCancelled(cancel);
  if (*tooLarge) throw answers::AnswerFormatError("answer too large");
  if (!isAnswer(*reply)) throw TransportError(reply->error(), deadline->expired(), deadline->sent());

  ApiExchange exchange;
  exchange.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  exchange.body = reply->readAll();
  exchange.setCookies = reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
  exchange.finalUrl = reply->url();
  co_return exchange;
}

}  // namespace orvantis::api
