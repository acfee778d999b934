/*
 * Drives the window as a person would, pressing and typing into items found by name, to get from
 * start-up to home and from home to a signed-in account. Each step waits for the screen the
 * previous one should open, and the first that fails ends the walk with null or a message. The
 * sign-in walk has to start on the home screen while signed out.
 */
#include "tests/app/features/sign_in_path.h"

#include <QTest>

namespace orvantis::testing {

QQuickItem* arriveHome(Person& person, bool allowTelemetry) {
  QQuickItem* root = person.window().contentItem();
  // Either page may come first, since the question is skipped once answered, so the wait accepts
  // both, for up to 20 seconds.
  const bool started = QTest::qWaitFor(
      [&] {
        return visibleItem(root, QStringLiteral("consentPage")) != nullptr ||
               visibleItem(root, QStringLiteral("mainButton")) != nullptr;
      },
      20000);
  if (!started) return nullptr;
  if (visibleItem(root, QStringLiteral("consentPage")) != nullptr &&
      !person.press(allowTelemetry ? QStringLiteral("consentAllow") : QStringLiteral("consentNotNow"))) {
    return nullptr;
  }
  return person.await(QStringLiteral("mainButton"));
}

QString signInFromHome(Person& person, const QString& email, const QString& password,
                       const std::function<void()>& atTheForm) {
  if (!person.press(QStringLiteral("server"))) return QStringLiteral("no server row on the home screen");
  if (person.await(QStringLiteral("accountSignedOutCard")) == nullptr) {
    return QStringLiteral("the server row did not lead to the signed-out account screen");
  }
  if (!person.press(QStringLiteral("accountSignIn"))) return QStringLiteral("no Sign in on the account screen");
  if (!person.type(QStringLiteral("signInEmailField"), email) ||
      !person.type(QStringLiteral("signInPasswordField"), password)) {
    return QStringLiteral("could not fill in the sign-in form");
  }
  if (atTheForm) atTheForm();
  if (!person.press(QStringLiteral("signInSubmit"))) return QStringLiteral("no submit button");
  if (person.await(QStringLiteral("accountSignedInCard")) == nullptr) {
    // Adds the form's own error text, so a refused sign-in explains itself in the test's output.
    return QStringLiteral("not signed in: ") + person.text(QStringLiteral("signInError"));
  }
  return {};
}

QString signInAsDemo(Person& person, const std::function<void()>& atTheForm) {
  return signInFromHome(person, QStringLiteral("demo@orvantis.test"), QStringLiteral("orvantis-demo-1"), atTheForm);
}

}  // namespace orvantis::testing
