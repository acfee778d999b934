#pragma once
// HTTPS requests that trust only the service's generated CA, with cookies and
// redirects left to the test, waited for synchronously.

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace orvantis::testing {

struct HttpResult {
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  int status = 0;  // 0 when no answer came
  QByteArray body;
  QList<QNetworkCookie> setCookies;
  QList<QNetworkReply::RawHeaderPair> headers;

  QByteArray header(const QByteArray& name) const;
  nlohmann::json json() const { return nlohmann::json::parse(body.toStdString(), nullptr, false); }
  const QNetworkCookie* cookie(const QByteArray& name) const;
};

class TrustedClient {
 public:
  explicit TrustedClient(const std::string& caPath);

  HttpResult send(const QByteArray& method, const std::string& url, const QByteArray& body = {},
                  const std::map<QByteArray, QByteArray>& headers = {}, int transferTimeoutMs = 15000);

 private:
  QNetworkAccessManager manager_;
  QSslConfiguration tls_;
};

}  // namespace orvantis::testing
