#include "app/core/vpn/tunnel_probe.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QCoroNetworkReply>


namespace orvantis::vpn {

QCoro::Task<TunnelProbeResult> probeConnectivity(QString url, std::optional<int> httpProxyPort,
                                                 std::chrono::milliseconds limit) {
  // A manager of its own: the proxy belongs to this probe only, and an open
  // connection of another manager must not be reused for it.
  auto* manager = new QNetworkAccessManager();
  manager->setProxy(httpProxyPort ? QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                                                  static_cast<quint16>(*httpProxyPort))
                                  : QNetworkProxy(QNetworkProxy::NoProxy));
  QNetworkRequest request{QUrl(url)};
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(static_cast<int>(limit.count()));
  QElapsedTimer clock;
  clock.start();
  QNetworkReply* reply = manager->get(request);
  co_await reply;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const auto error = reply->error();
  // Never deleted inside the reply's finished signal, where QCoro resumes us:
  // the manager goes later and takes its reply with it.
  manager->deleteLater();
  if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
    co_return TunnelProbeResult{-1, QStringLiteral("timeout")};
  }
  if (error != QNetworkReply::NoError || status < 200 || status > 299) {
    co_return TunnelProbeResult{-1, QStringLiteral("tunnel probe failed")};
  }
  co_return TunnelProbeResult{static_cast<int>(std::max<qint64>(1, clock.elapsed())), {}};
}

}  // namespace orvantis::vpn
