#include "app/core/vpn/start_plan.h"

#include <QHostInfo>
#include <QRegularExpression>

#include <QCoroSignal>

#include <memory>

#include "app/core/foundation/async_helpers.h"
#include "app/core/foundation/debug_log.h"
#include "app/core/vpn_config/local_ports.h"
#include "app/core/vpn_config/native_tun.h"
#include "app/core/vpn_config/prepare_config.h"
#include "app/core/vpn_config/server_endpoint.h"

namespace orvantis::vpn {
namespace {

bool isIpv4Text(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral(R"(^\d{1,3}(\.\d{1,3}){3}$)"));
  return pattern.match(text).hasMatch();
}

std::optional<int> choosePortShift(const std::string& config) {
  const std::optional<int> shift = firstFreeShift([&](int candidate) { return localPorts(config, candidate); });
  if (!shift) {
    debugLine(QStringLiteral("no free local ports found"));
  } else if (*shift > 0) {
    debugLine(QStringLiteral("ports 10807/10808/10085 taken, shifting by %1").arg(*shift));
  }
  return shift;
}

QCoro::Task<std::optional<QString>> lookupIpv4(QString name) {
  auto done = std::make_shared<Latch>();
  auto result = std::make_shared<std::optional<QString>>();
  QHostInfo::lookupHost(name, done.get(), [done, result](const QHostInfo& info) {
    for (const QHostAddress& found : info.addresses()) {
      if (found.protocol() == QAbstractSocket::IPv4Protocol) {
        *result = found.toString();
        break;
      }
    }
    done->fire();
  });
  co_await qCoro(done.get(), &Latch::firedNow);
  co_return *result;
}

QCoro::Task<std::optional<QString>> resolveServerIpv4(const std::string& config, std::chrono::milliseconds limit) {
  const std::optional<std::string> address = serverAddressOf(config);
  if (!address || address->empty() || isIpv4Text(QString::fromStdString(*address))) co_return std::nullopt;
  const Bounded<std::optional<QString>> found =
      co_await withTimeout(lookupIpv4(QString::fromStdString(*address)), limit);
  if (found.timedOut || found.error || !found.value) co_return std::nullopt;
  co_return *found.value;
}

}  // namespace

StartPlan buildStartPlan(const links::ShareLinkEntry& server, ConnectionMode mode, int portShift,
                         const std::optional<QString>& serverIpv4) {
  const bool tunnel = mode == ConnectionMode::tunnel;
  NativeTunOptions nativeTun;
  nativeTun.enabled = tunnel;
  if (serverIpv4) nativeTun.serverIp = serverIpv4->toStdString();
  StartPlan plan{.portShift = portShift};
  plan.request.config = QString::fromStdString(prepareCoreConfig(server.config, portShift, tunnel, nativeTun));
  plan.request.remark = QString::fromStdString(server.remark);
  plan.request.proxyOnly = !tunnel;
  if (tunnel) {
    StartRequest fallback;
    fallback.config = QString::fromStdString(prepareCoreConfig(server.config, portShift, true, NativeTunOptions{}));
    fallback.remark = plan.request.remark;
    fallback.proxyOnly = false;
    plan.fallback = std::move(fallback);
  }
  return plan;
}

QCoro::Task<std::variant<StartPlan, StartPlanFailure>> planStart(links::ShareLinkEntry server, ConnectionMode mode,
                                                                 StartPlanSettings settings) {
  const std::optional<int> shift = choosePortShift(server.config);
  if (!shift) co_return StartPlanFailure::noFreePorts;
  const std::optional<QString> serverIpv4 = co_await resolveServerIpv4(server.config, settings.nameLookup);
  co_return buildStartPlan(server, mode, *shift, serverIpv4);
}

}  // namespace orvantis::vpn
