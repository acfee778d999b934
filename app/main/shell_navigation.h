#pragma once
// Which part of the program the window shows once start-up has ended:
// a quiet loading look until the account is first known, the sign-in
// screen for a person who is signed out, else the inside (home, servers,
// account). An operation that runs later keeps the part shown; only its
// outcome moves the person.

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/core/account/account_state.h"

namespace orvantis::account {
class AccountController;
}

namespace orvantis::shell {

enum class ShellStage { loading, signedOut, inside };

// The stage after the account view changed while `current` was shown.
ShellStage nextStage(ShellStage current, const account::AccountView& view);

class ShellNavigation : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the program")
  Q_PROPERTY(Stage stage READ stage NOTIFY changed)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

 public:
  enum class Stage { Loading, SignedOut, Inside };
  Q_ENUM(Stage)

  ShellNavigation(account::AccountController& account, bool russian, QObject* parent = nullptr);

  Stage stage() const { return static_cast<Stage>(stage_); }
  // The labels of the navigation bar.
  QVariantMap texts() const;

 signals:
  void changed();

 private:
  void update();

  account::AccountController& account_;
  bool russian_;
  ShellStage stage_ = ShellStage::loading;
};

}  // namespace orvantis::shell
