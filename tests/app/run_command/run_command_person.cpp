// The program `orvantis` exactly as the run command starts it (the build's
// settings, the user's folders, the plugin beside it), with a robot person
// in front of the window: signs in with the demo account, picks the first
// server, connects and waits for the verified connection, photographing each
// step. Exits 0 when the person got there, 1 (with what went wrong on the
// error stream) when not. Started by scripts/run.sh in place of the app.

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include "app/main/program.h"
#include "host/plugin_host.h"
#include "tests/app/features/person.h"
#include "tests/app/features/sign_in_path.h"

namespace {

using orvantis::testing::Person;

QString shot(const char* step) { return QStringLiteral(ORVANTIS_SCREENSHOTS "/%1.png").arg(QLatin1String(step)); }

// Empty when the person reached a verified connection; else what stopped them.
QString walkThePath(Person& person, orvantis::vpn::VpnController& vpn) {
  QString seen;
  if (orvantis::testing::arriveHome(person) == nullptr) return QStringLiteral("no home screen");
  const QString signedIn = orvantis::testing::signInAsDemo(person, [&] { person.photograph(shot("01-sign-in")); });
  if (!signedIn.isEmpty()) return signedIn;
  if (!person.press(QStringLiteral("nav_home")) ||
      !person.seesText(QStringLiteral("headline"), QStringLiteral("Not connected"), 30, &seen)) {
    return QStringLiteral("no way home after signing in");
  }
  person.photograph(shot("02-home"));

  if (!person.press(QStringLiteral("server")) || !person.press(QStringLiteral("serverGroup_0")) ||
      !person.press(QStringLiteral("serverRow_0_0"))) {
    return QStringLiteral("could not pick a server");
  }
  if (person.await(QStringLiteral("mainButton")) == nullptr) return QStringLiteral("no way back home");
  person.photograph(shot("03-server-chosen"));

  if (!person.press(QStringLiteral("mainButton"))) return QStringLiteral("no Connect button");
  if (!person.seesText(QStringLiteral("headline"), QStringLiteral("Connected"), 60, &seen)) {
    return QStringLiteral("not connected (\"%1\"): %2").arg(seen, person.text(QStringLiteral("error")));
  }
  person.photograph(shot("04-connected"));
  // With administrator rights (root here) the person's default is the full
  // tunnel; where the plugin cannot make one, the screen must say it used
  // proxy mode instead.
  if (vpn.snapshot().proxyFallback && person.text(QStringLiteral("notice")).isEmpty()) {
    return QStringLiteral("proxy mode used instead of the tunnel without a word");
  }
  return {};
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  orvantis::shell::prepareApplication(app);
  orvantis::host::PluginHost host;
  if (!orvantis::shell::loadPluginBesideProgram(host)) {
    std::fputs("the plugin did not load\n", stderr);
    return 1;
  }
  orvantis::shell::Program program(host, orvantis::shell::ProgramSetup::forThisUser());
  QQuickWindow* window = program.window();
  if (window == nullptr) return 1;
  window->show();
  window->requestActivate();
  if (!QTest::qWaitForWindowExposed(window)) {
    std::fprintf(stderr, "run command path: the window was never shown\n");
    return 1;
  }

  Person person(*window);
  const QString problem = walkThePath(person, program.vpn());
  if (!problem.isEmpty()) std::fprintf(stderr, "run command path: %s\n", problem.toUtf8().constData());
  // The person closes the window: the program quits in order (proxy back, core stopped).
  QTimer::singleShot(0, window, &QQuickWindow::close);
  app.exec();
  return problem.isEmpty() ? 0 : 1;
}
