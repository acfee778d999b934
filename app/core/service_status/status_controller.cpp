/*
 * Fetches the status document, trying the hosts in order until one gives a body that parses. The
 * timer, the first fetch and outside callers all go through the same coroutine, which replaces the
 * stored status and emits the change signal only on success.
 */
#include "app/core/service_status/status_controller.h"

#include <QPointer>
#include <QUrl>

#include "app/core/foundation/debug_log.h"

namespace orvantis::service_status {

StatusController::StatusController(ServiceHosts hosts, api::TlsSource tls, QObject* parent)
    : QObject(parent),
      hosts_(std::move(hosts)),
      transport_(std::move(tls), std::chrono::seconds(8), std::chrono::seconds(10)) {
  hourly_.setInterval(kInterval);
  // The returned task is dropped: a QCoro task starts at once and runs on without being awaited.
  connect(&hourly_, &QTimer::timeout, this, [this] { refresh(); });
  hourly_.start();
  // The first fetch waits for the event loop, so the creator can connect to the signal before it
  // starts.
  QTimer::singleShot(0, this, [this] { refresh(); });
}

QCoro::Task<> StatusController::refresh() {
  QPointer<StatusController> self(this);
  for (const QString& host : {hosts_.primary, hosts_.cdn}) {
    const QUrl url(QStringLiteral("https://") + host + QStringLiteral("/status.json"));
    std::optional<QString> failure;
    api::ApiExchange exchange;
    try {
      auto request = transport_.send(api::ApiRequest{.method = "GET", .url = url}, nullptr);
      exchange = co_await std::move(request);
    } catch (const std::exception& error) {
      failure = QString::fromUtf8(error.what());
    }
    // The controller may be destroyed while the request is awaited, so this check comes before its
    // members are touched again.
    if (!self) co_return;
    if (failure) {
      debugLine(QStringLiteral("состояние с ") + url.toString() + QStringLiteral(" не взялось: ") + *failure);
      continue;
    }
    // A JSON object without valid components still parses, so it replaces the old status and the
    // next host is not asked.
    std::optional<ServiceStatus> parsed =
        exchange.status >= 200 && exchange.status <= 299 ? ServiceStatus::parse(exchange.body) : std::nullopt;
    if (!parsed) {
      debugLine(QStringLiteral("состояние с ") + url.toString() + QStringLiteral(" не разобралось, пробуем запасной"));
      continue;
    }
    parsed->fetchedAt = QDateTime::currentDateTime();
    status_ = std::move(parsed);
    emit changed();
    co_return;
  }
}

}  // namespace orvantis::service_status
