/*
 * Turns a chosen server into the start requests for the plugin. planStart finds free local ports
 * first and gives up there if none exist, then resolves the server's name, and passes both to
 * buildStartPlan, which does no waiting. In tunnel mode the plan carries two requests that differ
 * only in their core configuration. A name that cannot be resolved does not stop the plan.
 */
#include "app/core/vpn/start_plan.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "app/core/bypass/bypass_resolution.h"
#include "app/core/foundation/async_helpers.h"
#include "app/core/foundation/debug_log.h"
#include "app/core/vpn_config/local_ports.h"
#include "app/core/vpn_config/native_tun.h"
#include "app/core/vpn_config/prepare_config.h"
#include "app/core/vpn_config/server_endpoint.h"
#include "app/core/vpn_config/windows_executable.h"

namespace orvantis::vpn {
namespace {

bool isIpv4Text(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral(R"(^\d{1,3}(\.\d{1,3}){3}$)"));
  return pattern.match(text).hasMatch();
}

std::optional<int> choosePortShift(const std::string& config) {
  // Each candidate shift is turned into the ports this configuration would use; the first whose
  // ports are free wins, and 0 leaves them unshifted.
  const std::optional<int> shift = firstFreeShift([&](int candidate) { return localPorts(config, candidate); });
  if (!shift) {
    debugLine(QStringLiteral("no free local ports found"));
  } else if (*shift > 0) {
    debugLine(QStringLiteral("ports 10807/10808/10085 taken, shifting by %1").arg(*shift));
  }
  return shift;
}

// `config` is a reference used by a coroutine: the caller must keep the string alive until it
// completes, as planStart does by awaiting it with the server in its own frame.
QCoro::Task<std::optional<QString>> resolveServerIpv4(const std::string& config, std::chrono::milliseconds limit) {
  const std::optional<std::string> address = serverAddressOf(config);
  if (!address || address->empty() || isIpv4Text(QString::fromStdString(*address))) co_return std::nullopt;
  const Bounded<QStringList> found =
      co_await withTimeout(bypass::lookUpIpv4Addresses(QString::fromStdString(*address)), limit);
  // Timeout, error and an empty answer all end as none, and the plan is then built without a
  // server address.
  if (found.timedOut || found.error || !found.value || found.value->isEmpty()) co_return std::nullopt;
  co_return found.value->front();
}

std::vector<std::string> stdStrings(const QStringList& texts) {
  std::vector<std::string> converted;
  for (const QString& text : texts) converted.push_back(text.toStdString());
  return converted;
}

}  // namespace

StartPlan buildStartPlan(const links::ShareLinkEntry& server, ConnectionMode mode, int portShift,
                         const std::optional<QString>& serverIpv4, const StartRouting& routing) {
  const bool tunnel = mode == ConnectionMode::tunnel;
  // With the kill switch on both lists are emptied here, at the source, so neither the
  // configurations nor the request's own lists let anything go direct.
  const QStringList networks = routing.killSwitchOn ? QStringList() : routing.directNetworks;
  const QStringList apps = routing.killSwitchOn ? QStringList() : routing.directApps;
  const std::vector<std::string> directNetworks = stdStrings(networks);
  NativeTunOptions nativeTun;
  nativeTun.enabled = tunnel;
  nativeTun.killSwitchOn = routing.killSwitchOn;
  // A program that is gone is left out of the core's rule, never of the list.
  nativeTun.directApps = effectiveWindowsExecutablePaths(
      stdStrings(apps), [](const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); });
  if (serverIpv4) nativeTun.serverIp = serverIpv4->toStdString();
  StartPlan plan{.portShift = portShift};
  plan.request.config =
      QString::fromStdString(prepareCoreConfig(server.config, portShift, tunnel, nativeTun, directNetworks));
  plan.request.remark = QString::fromStdString(server.remark);
  plan.request.proxyOnly = !tunnel;
  plan.request.bypassSubnets = networks;
  // Takes the unfiltered list: a program missing from disk is absent from nativeTun.directApps but
  // still listed here.
  plan.request.blockedApps = apps;
  if (tunnel) {
    // Copied once the request is complete, so remark, mode and lists match; only the configuration
    // is rebuilt, with default native adapter options and no resolved address.
    StartRequest fallback = plan.request;
    fallback.config =
        QString::fromStdString(prepareCoreConfig(server.config, portShift, true, NativeTunOptions{}, directNetworks));
    plan.fallback = std::move(fallback);
  }
  return plan;
}

// Server and settings are taken by value because they are still needed after the lookup has
// suspended the coroutine.
QCoro::Task<std::variant<StartPlan, StartPlanFailure>> planStart(links::ShareLinkEntry server, ConnectionMode mode,
                                                                 StartPlanSettings settings) {
  const std::optional<int> shift = choosePortShift(server.config);
  if (!shift) co_return StartPlanFailure::noFreePorts;
  const std::optional<QString> serverIpv4 = co_await resolveServerIpv4(server.config, settings.nameLookup);
  co_return buildStartPlan(server, mode, *shift, serverIpv4, settings.routing);
}

}  // namespace orvantis::vpn
