#include "app/core/vpn/measurement_service.h"

#include <QCoreApplication>
#include <QDateTime>

#include <chrono>
#include <set>

#include "app/core/catalogue/path_key.h"
#include "app/core/foundation/debug_log.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/probes/baseline_probe.h"
#include "app/core/probes/core_location.h"
#include "app/core/probes/delay_probe.h"
#include "app/core/probes/layer_sweep.h"
#include "app/core/probes/measurement_telemetry.h"
#include "app/core/vpn/server_catalogue.h"

namespace orvantis::vpn {
namespace {

constexpr char kSweepKey[] = "orvantis.telemetry.sweep";
// A sweep is due once more than this has passed since the last one.
constexpr qint64 kSweepEvery = std::chrono::milliseconds(std::chrono::hours(12) - std::chrono::milliseconds(1)).count();

probes::MeasurementTelemetry& droppingTelemetry() {
  static probes::MeasurementTelemetry telemetry;
  return telemetry;
}

QCoro::Task<int> delayThroughCore(QString config, probes::DelayProbeSettings settings) {
  const probes::ProbeResult result = co_await probes::measureDelay(std::move(config), std::move(settings));
  co_return result.delayMs;
}

}  // namespace

MeasurementService::MeasurementService(PreferencesStore& preferences, const ServerCatalogue& catalogue,
                                       probes::MeasurementTelemetry* telemetry)
    : preferences_(preferences),
      catalogue_(catalogue),
      telemetry_(telemetry != nullptr ? *telemetry : droppingTelemetry()),
      probeCorePath_(probes::findProbeCore(QCoreApplication::applicationDirPath()).value_or(QString())),
      stability_(preferences) {}

QCoro::Task<int> MeasurementService::measureDelay(QString serverConfig) {
  return delayThroughCore(std::move(serverConfig),
                          probes::DelayProbeSettings{.corePath = probeCorePath_, .checkUrl = QUrl(checkUrl_)});
}

QCoro::Task<std::vector<probes::ServerDelay>> MeasurementService::probeAll(probes::ProbeAllOptions options) {
  // A copy: the catalogue may change while the sweep runs.
  const std::vector<catalogue::ServerGroup> groups = catalogue_.groups();
  const probes::DelayProbeSettings settings{.corePath = probeCorePath_, .checkUrl = QUrl(checkUrl_)};
  QCoro::Task<std::vector<probes::ServerDelay>> sweep = probes::probeAll(
      groups,
      [settings](const catalogue::ServerOption& option) {
        return delayThroughCore(QString::fromStdString(option.link().config), settings);
      },
      std::move(options));
  co_return co_await std::move(sweep);
}

QCoro::Task<std::vector<probes::Measurement>> MeasurementService::probeAllLayers() {
  const std::vector<catalogue::ServerGroup> groups = catalogue_.groups();
  QCoro::Task<std::vector<probes::Measurement>> layers =
      probes::probeAllLayers(groups, [&groups](const catalogue::ServerOption& option) {
        return std::pair(catalogue::nodeName(groups, option), option.reportName());
      });
  co_return co_await std::move(layers);
}

QCoro::Task<probes::Measurement> MeasurementService::measureBaseline() {
  return probes::measureBaseline(QUrl(checkUrl_));
}

void MeasurementService::report(std::vector<probes::Measurement> measurements) {
  telemetry_.send(std::move(measurements));
}

void MeasurementService::connectionStopped() {
  telemetry_.refreshNetwork();
  telemetry_.flush();
}

void MeasurementService::reportOne(const WatchedServer& server, bool ok, const QString& probe,
                                   std::optional<int> delayMs, std::optional<QString> error) {
  report({probes::Measurement{.node = server.node,
                              .protocol = server.protocol,
                              .probe = probe,
                              .ok = ok,
                              .delayMs = ok ? delayMs : std::nullopt,
                              .error = ok ? std::nullopt : std::move(error)}});
}

QCoro::Task<> MeasurementService::sweepIfDue(std::function<bool()> idle) {
  if (!idle() || catalogue_.groups().empty() || !telemetry_.consentGiven()) co_return;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (now - preferences_.getInt(QString::fromLatin1(kSweepKey)).value_or(0) <= kSweepEvery) co_return;
  const std::shared_ptr<Latch> disposal = work_.disposal();
  // A connection made meanwhile would carry the measurements: they are given up.
  const auto stillIdle = [disposal, idle] { return !disposal->fired() && idle(); };

  telemetry_.refreshNetwork();
  QCoro::Task<std::vector<probes::Measurement>> layers = probeAllLayers();
  QCoro::Task<std::vector<probes::ServerDelay>> sweep = probeAll({.shouldContinue = stillIdle});
  const std::vector<probes::ServerDelay> servers = co_await std::move(sweep);
  const std::vector<probes::Measurement> layerMeasurements = co_await std::move(layers);
  if (!stillIdle()) co_return;
  const probes::Measurement baseline = co_await measureBaseline();
  if (!stillIdle()) co_return;

  std::vector<probes::Measurement> measurements{baseline};
  for (const probes::ServerDelay& server : servers) measurements.push_back(server.measurement);
  measurements.insert(measurements.end(), layerMeasurements.begin(), layerMeasurements.end());
  report(std::move(measurements));
  preferences_.setInt(QString::fromLatin1(kSweepKey), now);
  debugLine(QStringLiteral("server sweep: %1 measurements").arg(servers.size()));
}

void MeasurementService::catalogueReplaced() {
  std::vector<QString> pathKeys;
  for (const catalogue::ServerGroup& group : catalogue_.groups()) {
    for (const catalogue::ServerOption& option : group.options()) pathKeys.push_back(pathKeyOf(option));
  }
  stability_.setCatalogue(pathKeys);
}

void MeasurementService::addPathStability(const WatchedServer& server, probes::PathStability counts) {
  stability_.add(server.node, server.protocol, counts);
}

std::pair<QString, QString> MeasurementService::describe(const catalogue::ServerOption& option) const {
  return {catalogue::nodeName(catalogue_.groups(), option), option.reportName()};
}

QString MeasurementService::pathKeyOf(const catalogue::ServerOption& option) const {
  const auto [node, protocol] = describe(option);
  return probes::pathKey(node, protocol);
}

std::optional<WatchedServer> MeasurementService::describeLink(const QString& link) const {
  const catalogue::ServerOption* option = catalogue::selectedOption(catalogue_.groups(), link);
  if (option == nullptr) return std::nullopt;
  const auto [node, protocol] = describe(*option);
  return WatchedServer{link, node, protocol};
}

std::vector<RecoveryCandidate> MeasurementService::recoveryCandidates() const {
  const probes::StabilityMap& stability = stability_.local();
  std::vector<RecoveryCandidate> candidates;
  std::set<QString> seen;
  for (const catalogue::ServerGroup& group : catalogue_.groups()) {
    for (const catalogue::ServerOption& option : group.options()) {
      if (!seen.insert(option.id()).second) continue;
      const auto record = stability.find(pathKeyOf(option));
      const bool hasSessions = record != stability.end() && record->second.sessions > 0;
      candidates.push_back(
          {.link = option.id(),
           .config = QString::fromStdString(option.link().config),
           .stallRatio = hasSessions ? static_cast<double>(record->second.stalls) / record->second.sessions : 0.0});
    }
  }
  return candidates;
}

}  // namespace orvantis::vpn
