/*
 * Walks the catalogue, starts a reach probe for each server that passes the filters, then joins
 * the results into one flat list. Starting and collecting are separate loops: awaiting inside the
 * first would run the probes one after another.
 */
#include "app/core/probes/layer_sweep.h"

#include "app/core/probes/address_scope.h"
#include "app/core/probes/reach_probe.h"
#include "app/core/vpn_config/server_endpoint.h"

namespace orvantis::probes {

QCoro::Task<std::vector<Measurement>> probeAllLayers(const std::vector<catalogue::ServerGroup>& groups,
                                                     DescribeServer describe) {
  // Tasks start at once, so the probes run side by side; awaiting them in turn keeps the order.
  std::vector<QCoro::Task<std::vector<Measurement>>> running;
  for (const catalogue::ServerGroup& group : groups) {
    for (const catalogue::ServerOption& option : group.options()) {
      // Lower-cased first, so "Hysteria2" is skipped as well.
      if (option.reportName().toLower().contains(QStringLiteral("hysteria"))) continue;
      const std::string& config = option.link().config;
      const std::optional<std::string> address = vpn::serverAddressOf(config);
      if (!address || namesLocalNetwork(QString::fromStdString(*address))) continue;
      const auto [node, protocol] = describe(option);
      running.push_back(probeReach(QString::fromStdString(*address), node, protocol,
                                   static_cast<quint16>(vpn::serverPortOf(config).value_or(443)), true));
    }
  }
  std::vector<Measurement> measurements;
  // A slow early probe holds back the collecting but not the other probes, which are already under
  // way.
  for (auto& probe : running) {
    for (Measurement& measurement : co_await std::move(probe)) measurements.push_back(std::move(measurement));
  }
  co_return measurements;
}

}  // namespace orvantis::probes
