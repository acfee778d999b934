#pragma once
// One password recovery screen: the address a code is asked for, then the
// code and the new password, then done. At most one request runs; leaving
// the screen cancels it, and a cancelled request shows nothing. QML creates
// one per screen and gives it the account.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>
#include <functional>
#include <memory>

#include "app/core/diagnostics/diagnostic_enums.h"
#include "app/features/account/account_screen_controller.h"

namespace orvantis {
class CancelToken;
}

namespace orvantis::account_screens {

class PasswordRecoveryController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(AccountScreenController* account READ account WRITE setAccount NOTIFY changed)
  Q_PROPERTY(Stage stage READ stage NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString sentTo READ sentTo NOTIFY changed)
  Q_PROPERTY(Error error READ error NOTIFY changed)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
  // The error in the interface language; empty without one.
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY changed)
  Q_PROPERTY(QString email MEMBER email_ NOTIFY fieldsChanged)
  Q_PROPERTY(QString code MEMBER code_ NOTIFY fieldsChanged)
  Q_PROPERTY(QString newPassword MEMBER newPassword_ NOTIFY fieldsChanged)

 public:
  enum class Stage { Ask, Confirm, Done };
  Q_ENUM(Stage)
  // InvalidEmail, InvalidCode and ShortPassword are refused before sending;
  // CodeRejected is a 400 or 422 answer, MailUnavailable a 502 or 503.
  enum class Error {
    None,
    InvalidEmail,
    InvalidCode,
    ShortPassword,
    Storage,
    CodeRejected,
    MailUnavailable,
    RouteUnavailable,
    NoConnection,
    Timeout,
    ApiFailure,
    Other
  };
  Q_ENUM(Error)

  explicit PasswordRecoveryController(QObject* parent = nullptr);
  ~PasswordRecoveryController() override;

  AccountScreenController* account() const { return account_; }
  void setAccount(AccountScreenController* account);
  Stage stage() const { return stage_; }
  bool busy() const { return token_ != nullptr; }
  // The address the code went to, from the confirm stage on.
  QString sentTo() const { return sentTo_; }
  Error error() const { return error_; }
  // For ApiFailure the failure's message, for Other its text form; else empty.
  QString errorMessage() const { return errorMessage_; }
  QString errorText() const;
  bool passwordHidden() const { return passwordHidden_; }

  Q_INVOKABLE void send();
  Q_INVOKABLE void confirm();
  // The screen stopped being the current one: its running request ends.
  Q_INVOKABLE void leave();
  Q_INVOKABLE void togglePasswordHidden();

 signals:
  void changed();
  void fieldsChanged();

 private:
  using Request = std::function<QCoro::Task<>(const CancelToken*)>;

  QCoro::Task<> run(DiagnosticAction action, Request request, std::function<void()> succeeded);
  void refuse(Error error);

  QPointer<AccountScreenController> account_;
  Stage stage_ = Stage::Ask;
  QString sentTo_;
  Error error_ = Error::None;
  QString errorMessage_;
  bool passwordHidden_ = true;
  QString email_;
  QString code_;
  QString newPassword_;
  std::shared_ptr<CancelToken> token_;
};

}  // namespace orvantis::account_screens
