// The floor of the first-frame bench: a program that opens an empty QML
// window the way `orvantis` opens its own (an ApplicationWindow of the same
// size through QQmlApplicationEngine) and reports its first frame in the same
// words, then ends.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char* argv[]) {
  QElapsedTimer started;
  started.start();
  QGuiApplication app(argc, argv);
  QQmlApplicationEngine engine;
  engine.loadData(QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls\n"
                                    "ApplicationWindow { visible: true; width: 420; height: 680 }\n"));
  if (engine.rootObjects().isEmpty()) return 1;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
  if (window == nullptr) return 1;
  QObject::connect(
      window, &QQuickWindow::frameSwapped, &app,
      [started] {
        std::fprintf(stderr, "first frame after %lld ms\n", static_cast<long long>(started.elapsed()));
        QCoreApplication::quit();
      },
      Qt::SingleShotConnection);
  return app.exec();
}
