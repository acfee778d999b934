#pragma once
// The connection controller over the real plugin and the real core, in proxy
// mode or (with rights, inside a network namespace of the run's own) the full
// tunnel, with one VLESS server and the connectivity check on loopback, and
// the desktop's proxy settings kept in a folder of the run's own.

#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

#include "app/core/foundation/preferences_store.h"
#include "app/core/plugin_clients/plugin_core_platform.h"
#include "app/core/vpn/vpn_controller.h"
#include "host/plugin_host.h"
#include "tests/app/core/probes/check_endpoint.h"
#include "tests/support/loopback_vless_server.h"

namespace orvantis::bench {

class LoopbackVpnSession {
 public:
  explicit LoopbackVpnSession(vpn::ConnectionMode mode = vpn::ConnectionMode::proxy);

  // Empty when everything came up; else what did not.
  const QString& failure() const { return failure_; }
  vpn::VpnController& controller() { return *controller_; }
  std::uint16_t serverPort() const { return server_->port(); }
  // Connects and waits (at most 30 s) for the verified `on` in the session's mode.
  bool connectVerified();

 private:
  QTemporaryDir folder_;
  std::unique_ptr<testing::LoopbackVlessServer> server_;
  probes::testing::CheckEndpoint endpoint_;
  host::PluginHost host_;
  std::unique_ptr<PreferencesStore> preferences_;
  std::unique_ptr<vpn::PluginCorePlatform> platform_;
  std::unique_ptr<vpn::VpnController> controller_;
  vpn::ConnectionMode mode_;
  QString failure_;
};

}  // namespace orvantis::bench
