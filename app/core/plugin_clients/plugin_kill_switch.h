#pragma once
// The firewall block as the plugin's `tessel_vless` channel offers it.

#include "app/core/vpn/kill_switch_platform.h"
#include "host/method_channel.h"

namespace orvantis::vpn {

class PluginKillSwitch : public KillSwitchPlatform {
 public:
  explicit PluginKillSwitch(host::PluginHost& host) : methods_(host, QStringLiteral("tessel_vless")) {}

  QCoro::Task<bool> arm() override;
  QCoro::Task<bool> disarm() override;
  QCoro::Task<KillSwitchVerdict> verdict() override;
  QCoro::Task<bool> blockInstalled() override;

 private:
  host::MethodChannel methods_;
};

}  // namespace orvantis::vpn
