/*
 * Holds the account page's card as a snapshot and rebuilds it whole when the account, the
 * language, the VPN controller or the state of the protected store changes. The getters turn that
 * snapshot into maps and lists for QML, which reads them again on changed(). Actions are handed to
 * the account controller or the browser and do not touch the card; it follows when the account
 * reports a change.
 */
#include "app/features/account/account_screen_controller.h"

#include "app/core/account/account_controller.h"
#include "app/core/l10n/texts.h"
#include "app/core/secrets/storage_health.h"
#include "app/core/startup/open_external.h"
#include "app/core/vpn/vpn_controller.h"

namespace orvantis::account_screens {

using l10n::Text;

// card() casts CardKind to Card by number, so both enums must list their kinds in the same order.
// These checks stop the build when a kind added to one of them shifts the last two, now 4 and 5.
static_assert(int(AccountScreenController::Card::SignedOut) == int(CardKind::signedOut));
static_assert(int(AccountScreenController::Card::SessionUnreadable) == int(CardKind::sessionUnreadable));

AccountScreenController::AccountScreenController(account::AccountController& account, api::OrvantisApi& api,
                                                 vpn::VpnController& vpn, ServiceHosts hosts,
                                                 const l10n::LocaleController& locale, QObject* parent)
    : QObject(parent), account_(account), api_(api), vpn_(vpn), hosts_(std::move(hosts)), locale_(locale) {
  // The card stores finished texts, not keys, so a new language means building it again.
  connect(&locale_, &l10n::LocaleController::changed, this, &AccountScreenController::update);
  connect(&account_, &account::AccountController::changed, this, &AccountScreenController::update);
  // The by-link card counts the servers the VPN controller holds now.
  connect(&vpn_, &vpn::VpnController::changed, this, &AccountScreenController::update);
  // The signed-out card says whether a sign-in will be remembered, which depends on this state.
  connect(&secrets::storageHealth(), &secrets::StorageHealth::unavailableChanged, this,
          &AccountScreenController::update);
  // Fills the card before the constructor returns, so that the first read does not find the
  // default loading card in place of the account's state.
  update();
}

void AccountScreenController::update() {
  // The card is replaced before changed() is emitted, so a listener that reads it inside the
  // signal gets the new one.
  card_ = accountCard(account_.view(), vpn_.profiles().size(), hosts_.siteDomain,
                      !secrets::storageHealth().unavailable(), locale_.texts());
  emit changed();
}

// The keys are what QML looks up, so renaming one means changing the page too. Labels such as
// "trialButton" are filled in whatever the card, so whether a part shows has to be judged by the
// card's own text, here "trialNote".
QVariantMap AccountScreenController::texts() const {
  const l10n::L& l = locale_.texts();
  return {{QStringLiteral("header"), l.text(Text::account)},
          {QStringLiteral("title"), card_.title},
          {QStringLiteral("contact"), card_.contact},
          {QStringLiteral("body"), card_.body},
          {QStringLiteral("status"), card_.status},
          {QStringLiteral("subscriptionCaption"), card_.subscriptionCaption},
          {QStringLiteral("plan"), card_.plan},
          {QStringLiteral("trialNote"), card_.trialNote},
          {QStringLiteral("trialButton"), l.text(Text::trialAvailability)},
          {QStringLiteral("validity"), card_.validity},
          {QStringLiteral("unavailableNote"), card_.unavailableNote},
          {QStringLiteral("emailNote"), card_.emailNote},
          {QStringLiteral("telegramNote"), card_.telegramNote},
          {QStringLiteral("webButton"), card_.webButton},
          {QStringLiteral("devicesCaption"), l.text(Text::devices).toUpper()},
          {QStringLiteral("signIn"), l.text(Text::signIn)},
          {QStringLiteral("tryAgain"), l.text(Text::tryAgain)},
          {QStringLiteral("refresh"), l.text(Text::refresh)},
          {QStringLiteral("forgetLink"), l.text(Text::forgetTheLink)},
          {QStringLiteral("signOut"), l.text(Text::signOut)}};
}

QVariantList AccountScreenController::usage() const {
  QVariantList bars;
  for (const UsageBar& bar : card_.usage) {
    // A missing fraction is passed as an invalid QVariant, which QML sees as undefined, so that no
    // limit stays distinct from a bar at 0.
    bars.append(QVariantMap{{QStringLiteral("label"), bar.label},
                            {QStringLiteral("value"), bar.value},
                            {QStringLiteral("fraction"), bar.fraction ? QVariant(*bar.fraction) : QVariant()}});
  }
  return bars;
}

QVariantList AccountScreenController::devices() const {
  QVariantList rows;
  for (const DeviceRow& row : card_.devices) {
    rows.append(QVariantMap{{QStringLiteral("name"), row.name}, {QStringLiteral("os"), row.os}});
  }
  return rows;
}

void AccountScreenController::refresh() { account_.refresh(); }

void AccountScreenController::signOut() { account_.signOut(); }

void AccountScreenController::openWebAccount() const {
  // siteDomain has to be a bare host name, since the scheme and the path are added around it.
  openExternal(QStringLiteral("https://") + hosts_.siteDomain + QStringLiteral("/cabinet/"));
}

}  // namespace orvantis::account_screens
