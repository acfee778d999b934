/*
 * Carries out the program's steps of an update install; kInstallerOutlivesProgram decides whether
 * this program must be started again after it ends.
 */
#include "app/main/update_runtime.h"

#include <QCoreApplication>

#include "app/core/updates/system_installer.h"
#include "app/core/vpn/vpn_controller.h"

namespace orvantis::shell {

ProgramUpdateRuntime::ProgramUpdateRuntime(vpn::VpnController& vpn, QString program,
                                           updates::PackageManager packageManager)
    : vpn_(vpn), program_(std::move(program)), packageManager_(std::move(packageManager)) {}

QCoro::Task<> ProgramUpdateRuntime::disconnect() { co_await vpn_.disconnect(); }

// The result is that constant, not a sign of success.
QCoro::Task<bool> ProgramUpdateRuntime::launch(QString installer, QString sha256, qint64 size) {
  co_await updates::handOverInstaller(std::move(installer), std::move(sha256), size, packageManager_);
  co_return updates::kInstallerOutlivesProgram;
}

void ProgramUpdateRuntime::quit() {
  // Set before quit, since restartAfterExit is read once the program has ended.
  if (!updates::kInstallerOutlivesProgram) restartAfterExit_ = program_;
  QCoreApplication::quit();
}

}  // namespace orvantis::shell
