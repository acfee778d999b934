#pragma once
// Anonymous connection measurements for the service, only with the person's
// consent: a report is described, delivered (one POST to the primary host,
// or one GET per measurement to the CDN host, where part of it may get
// through) and what is left queued for the next delivery. Every step checks
// that consent still holds and has not changed since the report began, so
// withdrawing it stops everything at once and nothing is queued after.
//
// It also keeps the service's published path stability, which does not
// depend on consent, for the automatic choice of a server.

#include <QDateTime>
#include <QObject>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <set>

#include "app/core/api/api_transport.h"
#include "app/core/foundation/async_helpers.h"
#include "app/core/probes/measurement_telemetry.h"
#include "app/core/telemetry/telemetry_consent.h"
#include "app/core/vpn/detached_work.h"

namespace orvantis {
class CancelToken;
class PreferencesStore;
}  // namespace orvantis

namespace orvantis::telemetry {

struct TelemetrySetup {
  QUrl primaryBase;  // https://host/api/v1/public
  QUrl cdnBase;
  api::TlsSource tls;
  QString appVersion;
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
};

class TelemetryService : public QObject, public probes::MeasurementTelemetry {
  Q_OBJECT

 public:
  TelemetryService(PreferencesStore& preferences, TelemetrySetup setup);
  ~TelemetryService() override;

  TelemetryConsent& consent() { return consent_; }

  bool consentGiven() const override { return consent_.granted(); }
  void send(std::vector<probes::Measurement> measurements) override;
  void refreshNetwork() override;
  void flush() override;
  // The cached table; a stale one is fetched again in the background.
  probes::StabilityMap remoteStability() override;

  // Completes when that work is done (tests, and the quit path).
  QCoro::Task<> deliver(std::vector<probes::Measurement> measurements);
  QCoro::Task<> deliverQueued();
  QCoro::Task<> updateNetwork();
  // Single-flight; after a failure the table is not asked for again for 15 minutes.
  QCoro::Task<> updateStability();

 private:
  struct Delivery {
    bool abandoned = false;
    std::optional<nlohmann::ordered_json> remaining;
  };
  class Withdrawn;

  QCoro::Task<Delivery> deliverPayload(nlohmann::ordered_json payload, int generation);
  QCoro::Task<std::optional<nlohmann::ordered_json>> sendDirect(const nlohmann::ordered_json& payload, int generation);
  QCoro::Task<std::optional<nlohmann::ordered_json>> sendViaCdn(const nlohmann::ordered_json& payload, int generation);
  QCoro::Task<api::ApiExchange> reportingRequest(api::ApiRequest request, int generation);
  QCoro::Task<api::ApiExchange> fetch(const QString& path);
  QCoro::Task<> flushQueue();

  TelemetryConsent consent_;
  PreferencesStore& preferences_;
  TelemetrySetup setup_;
  api::ApiTransport transport_;
  std::set<CancelToken*> activeRequests_;
  SingleFlight flushing_;
  SingleFlight stabilityFetch_;
  QDateTime stabilityFailedAt_;
  bool lastRouteCdn_ = false;
  vpn::DetachedWork work_;
};

}  // namespace orvantis::telemetry
