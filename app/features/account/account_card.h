#pragma once
// What the account page shows for an account view: which card, and every
// text and figure on it, in the interface language.

#include <QString>
#include <optional>
#include <vector>

#include "app/core/account/account_state.h"
#include "app/core/l10n/texts.h"

namespace orvantis::account_screens {

enum class CardKind { loading, signedIn, byLink, unreachable, signedOut, sessionUnreadable };

struct UsageBar {
  QString label;
  QString value;
  std::optional<double> fraction;  // 0…1; none when there is no limit
};

struct DeviceRow {
  QString name;  // platform and model joined with " · "
  QString os;    // empty when unknown
};

struct AccountCard {
  CardKind kind = CardKind::loading;
  QString title{};
  QString contact{};  // signed in: the e-mail or "@" + username
  QString body{};     // the card's explanation (signed out, unreachable, by link)
  QString status{};   // by link: the server count or the failed-download note

  // Signed in.
  QString subscriptionCaption{};
  QString plan{};
  QString trialNote{};  // with the trial button; empty: neither is shown
  QString validity{};
  std::vector<UsageBar> usage{};
  QString unavailableNote{};
  QString emailNote{};
  QString telegramNote{};
  QString webButton{};  // "Get a subscription" / "Renew on the site"; empty: none
  std::vector<DeviceRow> devices{};  // the device list card; empty: no card
};

// `servers`: how many servers the VPN controller holds now; `siteDomain`:
// the service's public name in the unreachable title; `remembersSignIn`:
// false when the system has no protected store (the signed-out card says
// that a sign-in lasts only until the app closes).
AccountCard accountCard(const account::AccountView& view, std::size_t servers, const QString& siteDomain,
                        bool remembersSignIn, const l10n::L& l);

// Said wherever a person signs in while the system has no protected store.
QString notRememberedNote(const l10n::L& l);

}  // namespace orvantis::account_screens
