#pragma once
// One sign-in screen: its own state (form, link mode, boxes, fields, error,
// busy), the checks made before anything is sent, and the submission with
// its cancel token. QML creates one per screen and gives it the account.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <memory>
#include <optional>

#include "app/features/account/account_screen_controller.h"
#include "app/features/account/sign_in_form.h"

namespace orvantis {
class CancelToken;
}

namespace orvantis::account_screens {

class SignInController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(AccountScreenController* account READ account WRITE setAccount NOTIFY changed)
  Q_PROPERTY(bool registering READ registering WRITE setRegistering NOTIFY changed)
  Q_PROPERTY(bool linkMode READ linkMode NOTIFY changed)
  Q_PROPERTY(bool termsAccepted READ termsAccepted WRITE setTermsAccepted NOTIFY changed)
  Q_PROPERTY(bool privacyAcknowledged READ privacyAcknowledged WRITE setPrivacyAcknowledged NOTIFY changed)
  Q_PROPERTY(bool inviteShown READ inviteShown NOTIFY changed)
  Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(QString notice READ notice NOTIFY changed)
  Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
  Q_PROPERTY(QString email MEMBER email_ NOTIFY fieldsChanged)
  Q_PROPERTY(QString password MEMBER password_ NOTIFY fieldsChanged)
  Q_PROPERTY(QString name MEMBER name_ NOTIFY fieldsChanged)
  Q_PROPERTY(QString link MEMBER link_ NOTIFY fieldsChanged)
  Q_PROPERTY(QString inviteCode MEMBER inviteCode_ NOTIFY fieldsChanged)

 public:
  explicit SignInController(QObject* parent = nullptr);
  ~SignInController() override;

  AccountScreenController* account() const { return account_; }
  void setAccount(AccountScreenController* account);
  bool registering() const { return choices_.registering; }
  void setRegistering(bool registering);
  bool linkMode() const { return choices_.linkMode; }
  bool termsAccepted() const { return choices_.termsAccepted; }
  void setTermsAccepted(bool accepted);
  bool privacyAcknowledged() const { return choices_.privacyAcknowledged; }
  void setPrivacyAcknowledged(bool acknowledged);
  bool inviteShown() const { return choices_.inviteShown; }
  bool passwordHidden() const { return choices_.passwordHidden; }
  // A submission of this screen runs, or the account is loading.
  bool busy() const;
  // The local error, else the account's failure.
  QString error() const;
  QString notice() const { return notice_; }
  QVariantMap texts() const;

  Q_INVOKABLE void toggleLinkMode();
  Q_INVOKABLE void showInvite();
  Q_INVOKABLE void togglePasswordHidden();
  Q_INVOKABLE void submit();
  // The screen stopped being the current one: its running submission ends.
  Q_INVOKABLE void leave();
  Q_INVOKABLE void openTerms() const;
  Q_INVOKABLE void openPrivacy() const;

 signals:
  void changed();
  void fieldsChanged();
  // The submission got the person in: the screen closes itself.
  void closeRequested();

 private:
  QCoro::Task<> run(std::shared_ptr<CancelToken> token);
  void setLocalError(std::optional<QString> error);
  const l10n::L& l() const;
  void openSitePage(const char* path) const;

  QPointer<AccountScreenController> account_;
  SignInChoices choices_;
  QString email_;
  QString password_;
  QString name_;
  QString link_;
  QString inviteCode_;
  std::optional<QString> localError_;
  QString notice_;
  std::shared_ptr<CancelToken> token_;
};

}  // namespace orvantis::account_screens
