#pragma once
// One e-mail verification screen: the address, filled once from the account
// (the pending e-mail, else the account's), a code sent to it, then the code
// confirmed and the account refreshed. At most one request runs; removing
// the screen cancels it, and a cancelled request shows nothing. QML creates
// one per screen and gives it the account.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>
#include <exception>
#include <memory>
#include <optional>

#include "app/core/api/orvantis_user.h"
#include "app/features/account/account_screen_controller.h"

namespace orvantis {
class CancelToken;
}

namespace orvantis::account_screens {

class EmailVerificationController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(AccountScreenController* account READ account WRITE setAccount NOTIFY changed)
  Q_PROPERTY(Content content READ content NOTIFY changed)
  Q_PROPERTY(QString verifiedAddress READ verifiedAddress NOTIFY changed)
  Q_PROPERTY(bool codeSent READ codeSent NOTIFY changed)
  Q_PROPERTY(bool verified READ verified NOTIFY changed)
  Q_PROPERTY(Notice notice READ notice NOTIFY changed)
  Q_PROPERTY(QString noticeAddress READ noticeAddress NOTIFY changed)
  Q_PROPERTY(Error error READ error NOTIFY changed)
  // The notice and the error in the interface language; empty without one.
  Q_PROPERTY(QString noticeText READ noticeText NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString address MEMBER address_ NOTIFY fieldsChanged)
  Q_PROPERTY(QString code MEMBER code_ NOTIFY fieldsChanged)

 public:
  // Loading: the account loads and no user is known yet.
  enum class Content { Loading, SignedOut, Verified, Form };
  Q_ENUM(Content)
  // CodeSent names the address the code went to (noticeAddress).
  enum class Notice { None, CodeSent, Verified };
  Q_ENUM(Notice)
  // BadAddress and BadCode are refused before sending; Unreachable is no
  // connection or a time-out.
  enum class Error { None, BadAddress, BadCode, RouteUnavailable, Unreachable, ApiFailure, Other };
  Q_ENUM(Error)

  explicit EmailVerificationController(QObject* parent = nullptr);
  ~EmailVerificationController() override;

  AccountScreenController* account() const { return account_; }
  void setAccount(AccountScreenController* account);
  Content content() const;
  // For Verified: the account's e-mail, else the address entered here.
  QString verifiedAddress() const;
  bool codeSent() const { return codeSent_; }
  bool verified() const { return verified_; }
  Notice notice() const { return notice_; }
  QString noticeAddress() const { return noticeAddress_; }
  Error error() const { return error_; }
  QString noticeText() const;
  QString errorText() const;
  bool busy() const { return token_ != nullptr; }

  Q_INVOKABLE void sendCode();
  Q_INVOKABLE void confirm();

 signals:
  void changed();
  void fieldsChanged();

 private:
  void followAccount();
  // Clears the notice and the error for a new request.
  void startRequest();
  QCoro::Task<> requestCode(QString address, bool changeFirst);
  QCoro::Task<> confirmCode(QString code);
  std::shared_ptr<CancelToken> newToken();
  // Ends the request of `token`: false when it failed, or is no longer this
  // screen's to show.
  bool finished(const std::shared_ptr<CancelToken>& token, const std::exception_ptr& failure);

  QPointer<AccountScreenController> account_;
  // The last user the account showed; kept while it loads again.
  std::optional<api::OrvantisUser> user_;
  bool loading_ = false;
  bool prefilled_ = false;
  bool codeSent_ = false;
  bool verified_ = false;
  Notice notice_ = Notice::None;
  QString noticeAddress_;
  Error error_ = Error::None;
  QString address_;
  QString code_;
  std::shared_ptr<CancelToken> token_;
};

}  // namespace orvantis::account_screens
