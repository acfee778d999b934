#pragma once
// One HTTPS exchange with the service over a long-lived network manager of
// one trust setting: redirects are not followed, every status is an answer,
// Qt's own cookie handling is off (the session's cookies go in and come out
// explicitly), and the connect and receive time-outs apply.

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QSslConfiguration>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "app/core/api/cancellation.h"

namespace orvantis::api {

struct ApiRequest {
  QByteArray method;
  QUrl url;
  QByteArray body{};
  QByteArray cookieHeader{};
  // Further headers, e.g. the device identity of subscription downloads.
  QList<std::pair<QByteArray, QByteArray>> headers{};
  // Sent only when set: the API speaks JSON, a download sends no body and
  // the service refuses a download that claims one.
  QByteArray contentType{};
};

struct ApiExchange {
  int status = 0;
  QByteArray body;
  QList<QNetworkCookie> setCookies;
  QUrl finalUrl;
};

// Builds the trust setting when the first request needs it: reading the
// system's certificates takes milliseconds the window's first picture should
// not wait for.
using TlsSource = std::function<QSslConfiguration()>;

class ApiTransport {
 public:
  ApiTransport(TlsSource tls, std::chrono::milliseconds connectTimeout, std::chrono::milliseconds receiveTimeout);

  // The answer; throws TransportError when none came, ApiCancelled when
  // `cancel` was cancelled first.
  QCoro::Task<ApiExchange> send(ApiRequest request, const CancelToken* cancel);

  // Ends any answer whose body grows beyond `bytes`; `send` then throws
  // AnswerFormatError "answer too large". Unlimited by default.
  void setBodyLimit(qint64 bytes) { bodyLimit_ = bytes; }

 private:
  QNetworkAccessManager manager_;
  TlsSource tlsSource_;
  std::optional<QSslConfiguration> tls_;
  std::chrono::milliseconds connectTimeout_;
  std::chrono::milliseconds receiveTimeout_;
  std::optional<qint64> bodyLimit_;
};

}  // namespace orvantis::api
