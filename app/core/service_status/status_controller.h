#pragma once
// Keeps the service's status fresh: fetched from the primary host, else the
// CDN host, once at creation and then hourly; a manual refresh fetches at
// once. Failures keep the last good status and are only debug lines.

#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "app/core/api/api_transport.h"
#include "app/core/foundation/service_hosts.h"
#include "app/core/service_status/service_status.h"

namespace orvantis::service_status {

class StatusController : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kInterval{std::chrono::hours(1)};

  StatusController(ServiceHosts hosts, api::TlsSource tls, QObject* parent = nullptr);

  const std::optional<ServiceStatus>& status() const { return status_; }

  QCoro::Task<> refresh();

 signals:
  void changed();

 private:
  ServiceHosts hosts_;
  api::ApiTransport transport_;
  QTimer hourly_;
  std::optional<ServiceStatus> status_;
};

}  // namespace orvantis::service_status
