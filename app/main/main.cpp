// The program `orvantis`: opens the window, loads the native plugin from the
// program's own folder, and builds the controllers under one provider scope.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QQuickWindow>

#include "app/core/diagnostics/error_capture.h"
#include "app/core/foundation/debug_log.h"
#include "app/main/program.h"
#include "app/main/single_instance.h"
#include "host/plugin_host.h"

namespace {

// `restart`: the program to start once this one has ended (an installed update).
int runApp(int argc, char* argv[], QString& restart) {
  QElapsedTimer started;
  started.start();
  // Widgets' application: Qt's file dialog picks a program where the plugin shows none.
  QApplication app(argc, argv);
  // A second start hands over and ends before it touches anything.
  const std::unique_ptr<orvantis::shell::SingleInstance> instance = orvantis::shell::SingleInstance::claim(
      orvantis::shell::SingleInstance::socketNameForThisUser(), QCoreApplication::arguments());
  if (!instance) {
    orvantis::debugLine(QStringLiteral("another Orvantis runs: handed over and ended"));
    return 0;
  }
  orvantis::shell::prepareApplication(app);

  // The plugin registers before any controller calls it.
  orvantis::host::PluginHost host;
  orvantis::shell::loadPluginBesideProgram(host);
  orvantis::shell::Program program(host, orvantis::shell::ProgramSetup::forThisUser());
  QQuickWindow* window = program.window();
  if (window == nullptr) return 1;
  QObject::connect(instance.get(), &orvantis::shell::SingleInstance::handedOver, window, [window] {
    orvantis::debugLine(QStringLiteral("a second start handed over"));
    window->show();
    window->raise();
    window->requestActivate();
  });
  // How long a person waits for the first picture; the bench reads this line.
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [started] { orvantis::debugLine(QStringLiteral("first frame after %1 ms").arg(started.elapsed())); },
      Qt::SingleShotConnection);
  const int code = app.exec();
  restart = program.restartAfterExit();
  return code;
}

}  // namespace

int main(int argc, char* argv[]) {
  QString restart;
  const int code = orvantis::runDiagnosticApp([&] { return runApp(argc, argv, restart); });
  // Started after this instance let go of its single-instance socket, so the
  // new version does not hand over to the old one.
  if (!restart.isEmpty()) QProcess::startDetached(restart, {});
  return code;
}
