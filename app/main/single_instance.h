#pragma once
// One running program per user. The first start listens on a local socket
// named for the user; a later start hands its command-line arguments to it
// and ends without loading the plugin, so it never touches the system proxy
// or the core of the running one. The first raises its window.

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvantis::shell {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // The per-user socket name: the same for every start of one user, another
  // for every other user of the computer.
  static QString socketNameForThisUser();

  // Listens as the one instance, or hands `arguments` to the one already
  // running and returns null (the caller then ends; also when a running one
  // does not answer). A socket left by a run that crashed is taken over.
  static std::unique_ptr<SingleInstance> claim(const QString& socketName, const QStringList& arguments);

 signals:
  // Another start handed over its arguments (the first is its program).
  void handedOver(const QStringList& arguments);

 private:
  explicit SingleInstance(std::unique_ptr<QLocalServer> server);
  void receive();

  std::unique_ptr<QLocalServer> server_;
};

}  // namespace orvantis::shell
