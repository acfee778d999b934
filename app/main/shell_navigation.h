#pragma once
// Which part of the program the window shows once start-up has ended: a
// quiet loading look until the account is first known, then the screens
// under the navigation bar, signed in or not (sign-in is a screen of its
// own, reached from the account screen). Also the screens' paths and the
// titles of the screens still to come.

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "app/core/account/account_state.h"

namespace orvantis::account {
class AccountController;
}

namespace orvantis::shell {

enum class ShellStage { loading, inside };

// The stage after the account view changed while `current` was shown.
ShellStage nextStage(ShellStage current, const account::AccountView& view);

class ShellNavigation : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the program")
  Q_PROPERTY(Stage stage READ stage NOTIFY changed)

 public:
  enum class Stage { Loading, Inside };
  Q_ENUM(Stage)

  explicit ShellNavigation(account::AccountController& account, QObject* parent = nullptr);

  Stage stage() const { return static_cast<Stage>(stage_); }
  // The path a location names ("/login?mode=register" → "/login"); empty
  // for one the window does not know.
  Q_INVOKABLE QString pathOf(const QString& location) const;
  Q_INVOKABLE bool opensRegistration(const QString& location) const;
  // The name in the text table (`L`) of the title of a screen that comes
  // with a later version of the program; empty for any other path.
  Q_INVOKABLE QString comingTitleKey(const QString& path) const;

 signals:
  void changed();

 private:
  void update();

  account::AccountController& account_;
  ShellStage stage_ = ShellStage::loading;
};

}  // namespace orvantis::shell
