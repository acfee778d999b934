// The connection controller's measurements of servers and the bookkeeping
// of their path stability.

#include <QDateTime>

#include <chrono>

#include "app/core/catalogue/path_key.h"
#include "app/core/foundation/debug_log.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/probes/baseline_probe.h"
#include "app/core/probes/delay_probe.h"
#include "app/core/probes/layer_sweep.h"
#include "app/core/probes/measurement_telemetry.h"
#include "app/core/vpn/vpn_controller.h"
#include "app/core/vpn_config/local_ports.h"

namespace orvantis::vpn {
namespace {

constexpr char kSweepKey[] = "orvantis.telemetry.sweep";
// A sweep is due once more than this has passed since the last one.
constexpr qint64 kSweepEvery = std::chrono::milliseconds(std::chrono::hours(12) - std::chrono::milliseconds(1)).count();

// A free coroutine with by-value parameters: its frame owns the config and settings, so a running
// probe doesn't depend on the controller's members. Only the delay is passed on; the rest of the
// probe result is dropped.
QCoro::Task<int> delayThroughCore(QString config, probes::DelayProbeSettings settings) {
  const probes::ProbeResult result = co_await probes::measureDelay(std::move(config), std::move(settings));
  co_return result.delayMs;
}

}  // namespace

QCoro::Task<int> VpnController::measureDelay(QString serverConfig) {
  return delayThroughCore(std::move(serverConfig),
                          probes::DelayProbeSettings{.corePath = probeCorePath_, .checkUrl = QUrl(connectivityCheckUrl_)});
}

QCoro::Task<std::vector<probes::ServerDelay>> VpnController::probeAll(probes::ProbeAllOptions options) {
  // A copy: the catalogue may change while the sweep runs.
  const std::vector<catalogue::ServerGroup> groups = groups_;
  const probes::DelayProbeSettings settings{.corePath = probeCorePath_, .checkUrl = QUrl(connectivityCheckUrl_)};
  QCoro::Task<std::vector<probes::ServerDelay>> sweep = probes::probeAll(
      groups,
      [settings](const catalogue::ServerOption& option) {
        // Each server's probe gets its own copy of the settings, so a check address changed during
        // the sweep affects later sweeps only.
        return delayThroughCore(QString::fromStdString(option.link().config), settings);
      },
      std::move(options));
  co_return co_await std::move(sweep);
}

QCoro::Task<std::vector<probes::Measurement>> VpnController::probeAllLayers() {
  const std::vector<catalogue::ServerGroup> groups = groups_;
  // The callback holds `groups` by reference, which is valid because the copy lives in this
  // coroutine's frame until the await below finishes.
  QCoro::Task<std::vector<probes::Measurement>> layers =
      probes::probeAllLayers(groups, [&groups](const catalogue::ServerOption& option) {
        return std::pair(catalogue::nodeName(groups, option), option.reportName());
      });
  co_return co_await std::move(layers);
}

QCoro::Task<probes::Measurement> VpnController::measureBaseline() {
  return probes::measureBaseline(QUrl(connectivityCheckUrl_));
}

void VpnController::report(std::vector<probes::Measurement> measurements) { telemetry_->send(std::move(measurements)); }

QCoro::Task<> VpnController::sweepIfDue() {
  if (snapshot_.state != VpnState::off || groups_.empty() || !telemetry_->consentGiven()) co_return;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (now - preferences_.getInt(QString::fromLatin1(kSweepKey)).value_or(0) <= kSweepEvery) co_return;
  const std::shared_ptr<recovery::Latch> disposal = disposal_;
  // A connection made meanwhile would carry the measurements: they are given up.
  const auto idle = [this, disposal] { return !disposal->fired() && snapshot_.state == VpnState::off; };

  telemetry_->refreshNetwork();
  QCoro::Task<std::vector<probes::Measurement>> layers = probeAllLayers();
  QCoro::Task<std::vector<probes::ServerDelay>> sweep = probeAll({.shouldContinue = idle});
  const std::vector<probes::ServerDelay> servers = co_await std::move(sweep);
  const std::vector<probes::Measurement> layerMeasurements = co_await std::move(layers);
  if (!idle()) co_return;
  const probes::Measurement baseline = co_await measureBaseline();
  if (!idle()) co_return;

  std::vector<probes::Measurement> measurements{baseline};
  for (const probes::ServerDelay& server : servers) measurements.push_back(server.measurement);
  measurements.insert(measurements.end(), layerMeasurements.begin(), layerMeasurements.end());
  report(std::move(measurements));
  preferences_.setInt(QString::fromLatin1(kSweepKey), now);
  debugLine(QStringLiteral("server sweep: %1 measurements").arg(servers.size()));
}

std::pair<QString, QString> VpnController::describe(const catalogue::ServerOption& option) const {
  return {catalogue::nodeName(groups_, option), option.reportName()};
}

QString VpnController::pathKeyOf(const catalogue::ServerOption& option) const {
  const auto [node, protocol] = describe(option);
  return probes::pathKey(node, protocol);
}

std::optional<VpnController::WatchedServer> VpnController::describeLink(const QString& link) const {
  const catalogue::ServerOption* option = catalogue::selectedOption(groups_, link);
  if (option == nullptr) return std::nullopt;
  const auto [node, protocol] = describe(*option);
  return WatchedServer{link, node, protocol};
}

void VpnController::reportOne(const WatchedServer& server, bool ok, const QString& probe, std::optional<int> delayMs,
                              std::optional<QString> error) {
  // Delay and error exclude each other: with `ok` false, a delay of 80 is discarded and the error
  // kept; with `ok` true, the reverse.
  report({probes::Measurement{.node = server.node,
                              .protocol = server.protocol,
                              .probe = probe,
                              .ok = ok,
                              .delayMs = ok ? delayMs : std::nullopt,
                              .error = ok ? std::nullopt : std::move(error)}});
}

void VpnController::addPathStability(const QString& node, const QString& protocol, probes::PathStability counts) {
  stability_.add(node, protocol, counts);
}

int VpnController::effectiveSocksPort() const {
  const links::ShareLinkEntry* server = selected();
  // The shift is added only for a selected server, so 0 still means none: a configured port of
  // 10808 with a shift of 2 gives 10810.
  return server == nullptr ? 0 : socksPortOf(server->config) + portShift_;
}

}  // namespace orvantis::vpn
