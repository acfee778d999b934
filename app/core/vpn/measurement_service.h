#pragma once
// The measurements of servers while the connection stays as it is: delays
// through temporary cores, the sweep of every server for telemetry, the
// direct baseline; the local stability book of server paths; and the
// telemetry seam every measurement leaves through.

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/catalogue/server_option.h"
#include "app/core/probes/measurement.h"
#include "app/core/probes/probe_all.h"
#include "app/core/probes/stability_book.h"
#include "app/core/vpn/detached_work.h"
#include "app/core/vpn/recovery_run.h"
#include "app/core/vpn/watched_server.h"

namespace orvantis {
class PreferencesStore;
}
namespace orvantis::probes {
class MeasurementTelemetry;
}

namespace orvantis::vpn {

class ServerCatalogue;

class MeasurementService {
 public:
  // Without `telemetry` every measurement is dropped.
  MeasurementService(PreferencesStore& preferences, const ServerCatalogue& catalogue,
                     probes::MeasurementTelemetry* telemetry);

  // Where measurements send their request.
  void setCheckUrl(QString url) { checkUrl_ = std::move(url); }
  const QString& checkUrl() const { return checkUrl_; }
  // The core for measurements; by default found next to the program.
  void setProbeCore(QString path) { probeCorePath_ = std::move(path); }

  QCoro::Task<int> measureDelay(QString serverConfig);
  QCoro::Task<std::vector<probes::ServerDelay>> probeAll(probes::ProbeAllOptions options);
  QCoro::Task<std::vector<probes::Measurement>> probeAllLayers();
  QCoro::Task<probes::Measurement> measureBaseline();
  void report(std::vector<probes::Measurement> measurements);
  // After a stop: the network may have changed, and what waited can go now.
  void connectionStopped();
  void reportOne(const WatchedServer& server, bool ok, const QString& probe, std::optional<int> delayMs = std::nullopt,
                 std::optional<QString> error = std::nullopt);

  // At most every 12 hours, with telemetry consent and while `idle` holds:
  // every server measured for telemetry; given up once `idle` turns false.
  QCoro::Task<> sweepIfDue(std::function<bool()> idle);

  // The stability book follows the catalogue's servers.
  void catalogueReplaced();
  const probes::StabilityMap& localStability() const { return stability_.local(); }
  void addPathStability(const WatchedServer& server, probes::PathStability counts);
  QString pathKeyOf(const catalogue::ServerOption& option) const;
  // Every server once, in catalogue order, with its path's stalls per session.
  std::vector<RecoveryCandidate> recoveryCandidates() const;
  // The selected server's name for measurements; none for a link outside the catalogue.
  std::optional<WatchedServer> describeLink(const QString& link) const;

 private:
  std::pair<QString, QString> describe(const catalogue::ServerOption& option) const;

  PreferencesStore& preferences_;
  const ServerCatalogue& catalogue_;
  probes::MeasurementTelemetry& telemetry_;
  QString checkUrl_;
  QString probeCorePath_;
  probes::StabilityBook stability_;
  DetachedWork work_;
};

}  // namespace orvantis::vpn
