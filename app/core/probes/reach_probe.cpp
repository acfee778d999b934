#include "app/core/probes/reach_probe.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSslSocket>

#include <QCoroNetworkReply>
#include <QCoroSignal>

#include <algorithm>
#include <memory>

#include "app/core/foundation/latch.h"
#include "app/core/probes/address_scope.h"
#include "app/core/probes/probe_result.h"
#include "app/core/probes/socket_connect.h"

namespace orvantis::probes {
namespace {

using namespace std::chrono_literals;

// Applies to each wait separately: look-up, connect, handshake and request together can take about
// 4 × 8 = 32 seconds.
constexpr auto kLayerLimit = 8000ms;

// A step that ends within the same millisecond counts as 1, because a delay of 0 would read as a
// failure.
int elapsedMs(const QElapsedTimer& stopwatch) { return static_cast<int>(std::max<qint64>(1, stopwatch.elapsed())); }

ProbeFailure socketCategory(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::UnknownSocketError:  // the wait ended first
    case QAbstractSocket::SocketTimeoutError:
      return ProbeFailure::timeout;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
      return ProbeFailure::tls;
    default:
      return ProbeFailure::network;
  }
}

// The addresses of `host`, none when the look-up did not end in time.
QCoro::Task<std::optional<QList<QHostAddress>>> lookUp(const QString& host) {
  auto done = std::make_shared<Latch>();
  auto addresses = std::make_shared<std::optional<QList<QHostAddress>>>();
  const int id = QHostInfo::lookupHost(host, done.get(), [done, addresses](const QHostInfo& info) {
    *addresses = info.addresses();
    done->fire();
  });
  if (!*addresses) co_await qCoro(done.get(), &Latch::firedNow, kLayerLimit);
  if (!*addresses) QHostInfo::abortHostLookup(id);
  co_return *addresses;
}

struct Handshake {
  std::optional<QString> error;  // none when it completed
  bool trusted = true;
};

QCoro::Task<Handshake> handshake(QSslSocket& socket, const QString& host) {
  auto done = std::make_shared<Latch>();
  Handshake outcome;
  const auto signalDone = [done] { done->fire(); };
  QObject::connect(&socket, &QSslSocket::encrypted, done.get(), signalDone);
  QObject::connect(&socket, &QAbstractSocket::errorOccurred, done.get(), signalDone);
  QObject::connect(&socket, &QSslSocket::sslErrors, done.get(), [&socket, &outcome](const QList<QSslError>&) {
    outcome.trusted = false;
    socket.ignoreSslErrors();
  });
  socket.setPeerVerifyName(host);
  socket.startClientEncryption();
  co_await qCoro(done.get(), &Latch::firedNow, kLayerLimit);
  QObject::disconnect(&socket, nullptr, done.get(), nullptr);
  if (!socket.isEncrypted()) {
    outcome.error = failureText(socketCategory(socket.error()));
  }
  co_return outcome;
}

QCoro::Task<ProbeResult> httpsRequest(const QString& host, quint16 port) {
  auto* network = new QNetworkAccessManager();
  const auto dropClient = qScopeGuard([network] { network->deleteLater(); });
  network->setProxy(QNetworkProxy::NoProxy);
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(host);
  if (port != 443) url.setPort(port);
  url.setPath(QStringLiteral("/"));
  QNetworkRequest get(url);
  get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // Any certificate is accepted here, so nothing of the person's goes along.
  get.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  get.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  get.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
  QElapsedTimer stopwatch;
  stopwatch.start();
  QNetworkReply* reply = network->get(get);
  QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->ignoreSslErrors(); });
  // Drained as it comes: only the time matters.
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] { reply->readAll(); });
  auto replyWaits = qCoro(reply);  // named: gcc 12 ends awaited temporaries too early
  if (!co_await replyWaits.waitForFinished(kLayerLimit)) {
    reply->abort();
    co_return ProbeResult::failed(ProbeFailure::timeout);
  }
  const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
  if (!answered) {
    co_return ProbeResult::failed(reply->error() == QNetworkReply::SslHandshakeFailedError ? ProbeFailure::tls
                                                                                           : ProbeFailure::network);
  }
  co_return ProbeResult{.delayMs = elapsedMs(stopwatch)};
}

}  // namespace

QCoro::Task<std::vector<Measurement>> probeReach(QString host, QString node, QString protocol, quint16 port,
                                                 bool publicOnly) {
  std::vector<Measurement> measurements;
  const auto add = [&](const QString& probe, bool ok, std::optional<int> delay, std::optional<QString> error) {
    measurements.push_back({node, protocol, probe, ok, ok ? delay : std::nullopt, ok ? std::nullopt : error});
  };

  QElapsedTimer stopwatch;
  stopwatch.start();
  std::optional<QList<QHostAddress>> addresses = co_await lookUp(host);
  if (!addresses || addresses->isEmpty()) {
    add(QStringLiteral("dns"), false, std::nullopt,
        addresses ? QStringLiteral("empty") : failureText(ProbeFailure::timeout));
    co_return measurements;
  }
  if (publicOnly) {
    addresses->removeIf([](const QHostAddress& address) { return !isPublicAddress(address); });
    if (addresses->isEmpty()) {
      add(QStringLiteral("dns"), false, std::nullopt, QStringLiteral("private"));
      co_return measurements;
    }
  }
  add(QStringLiteral("dns"), true, elapsedMs(stopwatch), std::nullopt);

  QSslSocket socket;
  stopwatch.restart();
  if (!co_await connectWithin(socket, addresses->front(), port, kLayerLimit)) {
    add(QStringLiteral("tcp"), false, std::nullopt, failureText(socketCategory(socket.error())));
    co_return measurements;
  }
  add(QStringLiteral("tcp"), true, elapsedMs(stopwatch), std::nullopt);

  stopwatch.restart();
  const Handshake tls = co_await handshake(socket, host);
  if (tls.error) {
    add(QStringLiteral("tls"), false, std::nullopt, tls.error);
    co_return measurements;
  }
  add(QStringLiteral("tls"), true, elapsedMs(stopwatch), std::nullopt);
  add(QStringLiteral("tls-trust"), tls.trusted, std::nullopt, QStringLiteral("untrusted"));
  socket.abort();

  const ProbeResult http = co_await httpsRequest(host, port);
  add(QStringLiteral("http"), http.delayMs > 0, http.delayMs, failureText(http));
  co_return measurements;
}

}  // namespace orvantis::probes
