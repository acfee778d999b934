#pragma once
// The whole program below its event loop: preferences, the protected store,
// the connection and the account under one provider scope, the window's
// screens, Main.qml, and the start-up work behind the gate. The entry builds
// it for the build's service; tests build the very same program against a
// service of their own.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QString>

#include <functional>
#include <memory>

#include "app/core/foundation/preferences_store.h"
#include "app/core/foundation/provider_scope.h"
#include "app/core/l10n/texts.h"
#include "app/core/updates/system_installer.h"
#include "app/core/updates/update_controller.h"
#include "app/core/vpn/vpn_controller.h"
#include "app/main/account_wiring.h"
#include "app/main/bootstrap_gate.h"
#include "app/main/shell_screens.h"
#include "app/main/update_runtime.h"
#include "host/plugin_host.h"

namespace orvantis::shell {

// Updates from the build's service, verified with the build's keys,
// downloaded into the user's temporary folder.
updates::UpdateSetup updatesOfTheBuild();

struct ProgramSetup {
  QString preferencesFile;
  AccountSetup account;
  // The system's interface language (the person may choose another).
  l10n::Language systemLanguage = l10n::Language::english;
  // Where the diagnostic journal attaches at start; empty: it stays in memory.
  QString journalFolder;
  // Where updates come from and what verifies them; the installed program
  // and the build's own paths keep the build's (see updatesOfTheBuild).
  updates::UpdateSetup updates = updatesOfTheBuild();
  // The system tools an update's package goes to (Linux).
  updates::PackageManager packageManager{};

  // The installed program's: the build's service, the user's folders, the
  // system's language.
  static ProgramSetup forThisUser();
};

// What the program sets up on its application object before anything else:
// its name, the product's fonts, an orderly quit on stop signals, the
// persistent diagnostics, and the removal of what a crashed run left.
void prepareApplication(QGuiApplication& application);

// Loads the plugin that sits beside the program's executable; false (and
// the reason in the debug log) when it cannot.
bool loadPluginBesideProgram(host::PluginHost& host);

class Program {
 public:
  // `host` carries the plugin and outlives the program. `prepare` sees the
  // preferences before any controller reads them (what a person chose on an
  // earlier run).
  Program(host::PluginHost& host, const ProgramSetup& setup,
          const std::function<void(PreferencesStore&)>& prepare = {});

  // The window; null when Main.qml did not load.
  QQuickWindow* window() const { return window_; }
  vpn::VpnController& vpn() { return *vpn_; }
  // The program to start once this one has ended (an installed update); empty: none.
  QString restartAfterExit() const;

 private:
  // Destroyed from the bottom up: the window before the screens' controllers,
  // those before the long-lived controllers they bind to.
  ProviderScope scope_;
  std::unique_ptr<BootstrapGate> gate_;
  vpn::VpnController* vpn_ = nullptr;
  ProgramUpdateRuntime* updateRuntime_ = nullptr;
  std::unique_ptr<ShellScreens> screens_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QQuickWindow* window_ = nullptr;
};

}  // namespace orvantis::shell
