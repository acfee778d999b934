#pragma once
// What an install does outside the download: stop the connection, hand the
// verified installer over, end the program so the new version can take its
// place. The program's implementation drives the connection, the system's
// installer or package manager and the orderly exit.

#include <QCoroTask>
#include <QString>

namespace orvantis::updates {

class UpdateInstallRuntime {
 public:
  virtual ~UpdateInstallRuntime() = default;

  // Stops the VPN connection (the caller bounds the wait).
  virtual QCoro::Task<> disconnect() = 0;

  // Hands over `installer`, a verified file (absolute path) whose SHA-256 is
  // `sha256` and size `size`: checks both again through a handle it keeps
  // until the installer has started. True while the installer still runs
  // from the file (its folder must stay); false once it is done with it.
  // Throws when it could not start it.
  virtual QCoro::Task<bool> launch(QString installer, QString sha256, qint64 size) = 0;

  // The orderly program exit (with a start of the new version where the
  // system's installer does not restart it).
  virtual void quit() = 0;
};

}  // namespace orvantis::updates
