#pragma once
// The account page's view of the account: the card to show with its texts,
// and the page's actions. It also carries the account, and the API client
// for the requests outside the account's operations, to the account forms.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/core/foundation/service_hosts.h"
#include "app/core/l10n/locale_controller.h"
#include "app/features/account/account_card.h"

namespace orvantis::account {
class AccountController;
}
namespace orvantis::api {
class OrvantisApi;
}
namespace orvantis::vpn {
class VpnController;
}

namespace orvantis::account_screens {

class AccountScreenController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the program")
  Q_PROPERTY(Card card READ card NOTIFY changed)
  Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
  Q_PROPERTY(QVariantList usage READ usage NOTIFY changed)
  Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)

 public:
  enum class Card { Loading, SignedIn, ByLink, Unreachable, SignedOut, SessionUnreadable };
  Q_ENUM(Card)

  AccountScreenController(account::AccountController& account, api::OrvantisApi& api, vpn::VpnController& vpn,
                          ServiceHosts hosts, const l10n::LocaleController& locale, QObject* parent = nullptr);

  Card card() const { return static_cast<Card>(card_.kind); }
  QVariantMap texts() const;
  QVariantList usage() const;
  QVariantList devices() const;
  // The texts of the interface language.
  const l10n::L& l() const { return locale_.texts(); }

  account::AccountController& account() { return account_; }
  // For password recovery and e-mail verification, which are not account operations.
  api::OrvantisApi& api() { return api_; }
  const ServiceHosts& hosts() const { return hosts_; }

  Q_INVOKABLE void refresh();
  Q_INVOKABLE void signOut();
  // The service's web account page, in the system's browser.
  Q_INVOKABLE void openWebAccount() const;

 signals:
  void changed();

 private:
  void update();

  account::AccountController& account_;
  api::OrvantisApi& api_;
  vpn::VpnController& vpn_;
  ServiceHosts hosts_;
  const l10n::LocaleController& locale_;
  AccountCard card_;
};

}  // namespace orvantis::account_screens
