#include "app/main/update_runtime.h"

#include <QCoreApplication>

#include "app/core/updates/system_installer.h"
#include "app/core/vpn/vpn_controller.h"

namespace orvantis::shell {

ProgramUpdateRuntime::ProgramUpdateRuntime(vpn::VpnController& vpn, QString program)
    : vpn_(vpn), program_(std::move(program)) {}

QCoro::Task<> ProgramUpdateRuntime::disconnect() { co_await vpn_.disconnect(); }

QCoro::Task<> ProgramUpdateRuntime::launch(QString installer, QString sha256, qint64 size) {
  co_await updates::handOverInstaller(std::move(installer), std::move(sha256), size);
}

void ProgramUpdateRuntime::quit() {
  if (!updates::kInstallerRestartsProgram) restartAfterExit_ = program_;
  QCoreApplication::quit();
}

}  // namespace orvantis::shell
