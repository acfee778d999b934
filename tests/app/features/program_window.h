#pragma once
// The window as the program's entry builds it — Main.qml, its screens and the
// real controllers under one provider scope, the protected store and the
// connection over the real plugin — with the account pointed at a local
// service on loopback instead of the build's hosts. The start-up gate waits
// for the connection controller's start-up, as the program's does.

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QString>

#include <functional>
#include <memory>

#include "app/core/foundation/preferences_store.h"
#include "app/core/foundation/provider_scope.h"
#include "app/core/vpn/vpn_controller.h"
#include "app/main/account_wiring.h"
#include "app/main/bootstrap_gate.h"
#include "app/main/shell_screens.h"
#include "host/plugin_host.h"
#include "tests/tools/devservice/devservice_process.h"

namespace orvantis::testing {

// The program's account setup, pointed at `service`; the legacy cookie folder inside `folder`.
shell::AccountSetup accountSetupFor(const DevServiceProcess& service, const QString& folder);

class ProgramWindow {
 public:
  // Preferences live in `folder`; `prepare` sees them before any controller
  // reads them (what the person chose on an earlier run).
  ProgramWindow(host::PluginHost& host, const DevServiceProcess& service, const QString& folder,
                const std::function<void(PreferencesStore&)>& prepare = {});

  // The window, shown; null when Main.qml did not load.
  QQuickWindow* window() const { return window_; }
  vpn::VpnController& vpn() { return *vpn_; }

 private:
  ProviderScope scope_;
  BootstrapGate gate_{false};
  vpn::VpnController* vpn_ = nullptr;
  std::unique_ptr<shell::ShellScreens> screens_;
  QQmlApplicationEngine engine_;
  QQuickWindow* window_ = nullptr;
};

}  // namespace orvantis::testing
