/*
 * Sends one request at a time through Qt's network manager and copies the reply into a plain
 * HttpResult. The constructor prepares the TLS settings once, and send applies them to each
 * request. A local event loop turns Qt's asynchronous reply into a blocking call, so a running Qt
 * application object is needed.
 */
#include "tests/tools/devservice/trusted_client.h"

#include <QEventLoop>
#include <QNetworkRequest>
#include <QSslCertificate>

namespace orvantis::testing {

// Returns the first match; an absent header and an empty one look the same.
QByteArray HttpResult::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

// The pointer refers into setCookies, so it must not outlive this result. Cookie names are
// compared case-sensitively.
const QNetworkCookie* HttpResult::cookie(const QByteArray& name) const {
  for (const QNetworkCookie& candidate : setCookies) {
    if (candidate.name() == name) return &candidate;
  }
  return nullptr;
}

TrustedClient::TrustedClient(const std::string& caPath) : tls_(QSslConfiguration::defaultConfiguration()) {
  tls_.setCaCertificates(QSslCertificate::fromPath(QString::fromStdString(caPath)));
}

HttpResult TrustedClient::send(const QByteArray& method, const std::string& url, const QByteArray& body,
                               const std::map<QByteArray, QByteArray>& headers, int transferTimeoutMs) {
  QNetworkRequest request(QUrl(QString::fromStdString(url)));
  request.setSslConfiguration(tls_);
  request.setTransferTimeout(transferTimeoutMs);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  if (!body.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);

  QNetworkReply* reply = manager_.sendCustomRequest(request, method, body);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // If finished had already been emitted, no later signal would end the loop.
  if (!reply->isFinished()) loop.exec();

  HttpResult result;
  result.error = reply->error();
  // Without an HTTP answer the attribute is invalid and toInt gives 0.
  result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.body = reply->readAll();
  result.headers = reply->rawHeaderPairs();
  result.setCookies = reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
  reply->deleteLater();
  return result;
}

}  // namespace orvantis::testing
