// The program `orvantis`: opens the window, loads the native plugin from the
// program's own folder and registers it on the UI thread.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include "app/main/plugin_readiness.h"
#include "host/plugin_host.h"

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Orvantis"));
  QGuiApplication::setOrganizationName(QStringLiteral("Orvantis"));

  orvantis::host::PluginHost host;
  PluginReadiness readiness(host);

  QQmlApplicationEngine engine;
  engine.setInitialProperties({{QStringLiteral("readiness"), QVariant::fromValue(&readiness)}});
  engine.load(QUrl(QStringLiteral("qrc:/Orvantis/Main/Main.qml")));
  if (engine.rootObjects().isEmpty()) return 1;
  // The window exists before the plugin registers, so it can take its handle.
  host.setWindow(qobject_cast<QQuickWindow*>(engine.rootObjects().first()));

  // QLibrary adds the platform's prefix and suffix to the base name.
  const QString plugin =
      QCoreApplication::applicationDirPath() + QStringLiteral("/tessel_vless_windows_plugin");
  QString loadError;
  host.loadPlugin(plugin, "TesselVlessPluginRegisterWithRegistrar", &loadError);
  readiness.initialize(loadError);

  return app.exec();
}
