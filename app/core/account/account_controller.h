#pragma once
// The account of the application: loads it at start, signs in (e-mail and
// password, or a subscription link), registers, refreshes and signs out, and
// hands the subscription the account entitles to to the VPN controller.
//
// Operations run one at a time through one chain; a second operation is
// refused while one runs. Each checks its cancel token after every wait, and
// sign-out cancels the running one and shows the signed-out state at once.

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/account/account_state.h"
#include "app/core/account/startup_profile_gate.h"
#include "app/core/account/subscription_download.h"
#include "app/core/api/orvantis_api.h"
#include "app/core/foundation/serial_chain.h"
#include "app/core/foundation/service_hosts.h"

namespace orvantis {
class PreferencesStore;
}
namespace orvantis::secrets {
struct SecretContext;
}
namespace orvantis::vpn {
class VpnController;
}

namespace orvantis::account {

struct AccountServices {
  api::OrvantisApi& api;
  vpn::VpnController& vpn;
  PreferencesStore& preferences;
  secrets::SecretContext& secrets;
  SubscriptionDownload& downloads;
  GroupStartupProfileGate& startupGate;
  ServiceHosts hosts = builtInServiceHosts();
};

class AccountController : public QObject {
  Q_OBJECT

 public:
  using Token = std::shared_ptr<CancelToken>;

  explicit AccountController(AccountServices services, QObject* parent = nullptr);
  ~AccountController() override;

  const AccountView& view() const { return view_; }

  // The start-up load; run once by the entry.
  QCoro::Task<> build();
  QCoro::Task<> refresh();
  QCoro::Task<bool> signIn(QString email, QString password, Token token = {});
  // The service's referral flag; none when the operation failed or the
  // service did not say (a sign-up without a code).
  QCoro::Task<std::optional<bool>> signUp(api::RegistrationForm form, Token token = {});
  // Throws the format error "пустая ссылка подписки" for an unusable input;
  // otherwise whether the link was installed.
  QCoro::Task<bool> signInWithSubscription(QString text, Token token = {});
  // For deep links: false when unusable or failed; waits for the start-up load.
  QCoro::Task<bool> trySignInWithSubscription(QString text);
  QCoro::Task<> signOut();
  void cancelOperation(const Token& token);

  // A fresh token for an operation the caller may cancel.
  static Token newToken() { return std::make_shared<CancelToken>(); }

 signals:
  void changed();

 private:
  using Action = std::function<QCoro::Task<AccountState>(const Token&)>;
  struct Options {
    bool readOnlySession = false;
    bool restoreOnFailure = false;
  };

  QCoro::Task<bool> perform(Action action, Token token, Options options);
  void checkToken(const Token& token);
  void publish(AccountView view);

  QCoro::Task<AccountState> loadAndImport(Token token);
  QCoro::Task<AccountState> loadGroupsAndSubscription(Token token, api::OrvantisUser user,
                                                       std::optional<api::OrvantisSubscription> subscription);
  QCoro::Task<std::optional<QString>> downloadSubscription(QString url, Token token);
  QCoro::Task<> commitSubscription(QString text, Token token, bool reconnectChangedRoute,
                                    const groups::GroupSubscriptionRead* verifiedGroup = nullptr,
                                    const api::OrvantisUser* verifiedUser = nullptr);
  QCoro::Task<bool> hasTrustedGroupCache(const api::OrvantisUser& user, const groups::GroupSubscriptionRead& group);
  QCoro::Task<> forgetServers();
  QCoro::Task<AccountState> installSubscriptionLink(QString link, Token token);
  QCoro::Task<std::optional<QString>> savedSubscriptionLink();
  QCoro::Task<AccountState> restoreSubscriptionSession(Token token);
  QCoro::Task<bool> importSubscription(QString link, Token token);
  QCoro::Task<> recoverAfterVpnConnect();
  bool startupProfileApproved(const AccountState& state) const;

  AccountServices services_;
  AccountView view_;
  AccountState lastState_;
  Token activeToken_;
  Token buildToken_;
  SerialChain operations_;
  bool disposed_ = false;
  bool signingOut_ = false;
  std::optional<QString> committedDigest_;
  bool vpnWasOn_ = false;
};

}  // namespace orvantis::account
