#include "app/core/probes/direct_probe.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QScopeGuard>

#include <QCoroNetworkReply>

#include <algorithm>
#include <memory>

#include "app/core/network/own_requests.h"

namespace orvantis::probes {
namespace {

ProbeFailure categoryOf(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
      return ProbeFailure::timeout;
    case QNetworkReply::SslHandshakeFailedError:
      return ProbeFailure::tls;
    default:
      break;
  }
  // Qt numbers its errors by layer: 1-199 connection and proxy, 200-499 content and protocol.
  if (error >= QNetworkReply::ConnectionRefusedError && error < QNetworkReply::ContentAccessDenied)
    return ProbeFailure::network;
  if (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownServerError)
    return ProbeFailure::http;
  return ProbeFailure::other;
}

bool statusAccepted(const QUrl& url, int status) {
  if (url.path() == QStringLiteral("/generate_204")) return status == 204;
  return status >= 200 && status <= 399;
}

}  // namespace

QCoro::Task<ProbeResult> probeDirect(DirectProbeRequest request) {
  // A client of its own: every probe pays for its own connection, which goes
  // with the client. It is deleted later, never inside the reply's signal.
  auto* network = new QNetworkAccessManager();
  const auto dropClient = qScopeGuard([network] { network->deleteLater(); });
  network->setProxy(request.proxyPort
                        ? QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), *request.proxyPort)
                        : QNetworkProxy(QNetworkProxy::NoProxy));
  QNetworkRequest get(request.url);
  get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // The check address may be the service's own host: trusted as the build trusts it.
  get.setSslConfiguration(network::buildTls());

  QElapsedTimer stopwatch;
  stopwatch.start();
  QNetworkReply* reply = network->get(get);
  auto tooLarge = std::make_shared<bool>(false);
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, tooLarge] {
    if (reply->bytesAvailable() <= kMaxProbeBody) return;
    *tooLarge = true;
    reply->abort();
  });

  // The QCoro wrapper is named: gcc 12 ends temporaries of an awaited expression too early.
  auto replyWaits = qCoro(reply);
  const bool finished = co_await replyWaits.waitForFinished(request.timeout);
  if (!finished) {
    reply->abort();
    co_return ProbeResult::failed(ProbeFailure::timeout);
  }
  if (*tooLarge) co_return ProbeResult::failed(ProbeFailure::http);
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid() && !statusAccepted(request.url, status.toInt())) {
    co_return ProbeResult::failed(ProbeFailure::httpStatus, QString::number(status.toInt()));
  }
  if (reply->error() != QNetworkReply::NoError) co_return ProbeResult::failed(categoryOf(reply->error()));
  if (!status.isValid()) co_return ProbeResult::failed(ProbeFailure::http);
  co_return ProbeResult{.delayMs = static_cast<int>(std::max<qint64>(1, stopwatch.elapsed()))};
}

}  // namespace orvantis::probes
