#pragma once
// The program's side of an update install: the connection stopped through
// its controller, the verified file handed to the system's installer, and
// the orderly exit, after which the new version starts where the system's
// installer does not start it itself.

#include <QString>

#include "app/core/updates/system_installer.h"
#include "app/core/updates/update_install_runtime.h"

namespace orvantis::vpn {
class VpnController;
}

namespace orvantis::shell {

class ProgramUpdateRuntime : public updates::UpdateInstallRuntime {
 public:
  // `program`: this program's executable, taken before an update replaces it.
  ProgramUpdateRuntime(vpn::VpnController& vpn, QString program, updates::PackageManager packageManager);

  QCoro::Task<> disconnect() override;
  QCoro::Task<bool> launch(QString installer, QString sha256, qint64 size) override;
  void quit() override;

  // The program to start once this one has ended; empty: none.
  const QString& restartAfterExit() const { return restartAfterExit_; }

 private:
  vpn::VpnController& vpn_;
  QString program_;
  updates::PackageManager packageManager_;
  QString restartAfterExit_;
};

}  // namespace orvantis::shell
