/*
 * Turns every change of the account view into the stage the window shows, and emits changed only
 * when that stage differs. The constructor connects first and then runs the same update once, so a
 * view already known counts without waiting for a signal. The whole rule sits in nextStage, which
 * reads only its two arguments.
 */
#include "app/main/shell_navigation.h"

#include "app/core/account/account_controller.h"

namespace orvantis::shell {

// stage() casts one enum to the other by number, so both must list their stages in the same order.
static_assert(int(ShellNavigation::Stage::Inside) == int(ShellStage::inside));

ShellStage nextStage(ShellStage current, const account::AccountView& view) {
  switch (view.phase) {
    case account::AccountView::Phase::loading:
      return current;
    case account::AccountView::Phase::error:
      // An error ends the inside even for a person already there.
      return ShellStage::signedOut;
    case account::AccountView::Phase::data:
      break;
  }
  const account::AccountState& state = view.data;
  // An unreachable service still lets the person use the servers kept from before.
  return state.user || state.subscriptionLink || state.unreachable ? ShellStage::inside : ShellStage::signedOut;
}

ShellNavigation::ShellNavigation(account::AccountController& account, bool russian, QObject* parent)
    : QObject(parent), account_(account), russian_(russian) {
  connect(&account_, &account::AccountController::changed, this, &ShellNavigation::update);
  update();
}

void ShellNavigation::update() {
  const ShellStage next = nextStage(stage_, account_.view());
  if (next == stage_) return;
  stage_ = next;
  emit changed();
}

QVariantMap ShellNavigation::texts() const {
  const auto pick = [this](const char* english, const char* russian) {
    return russian_ ? QString::fromUtf8(russian) : QString::fromUtf8(english);
  };
  return {{QStringLiteral("home"), pick("Connect", "Связь")},
          {QStringLiteral("servers"), pick("Servers", "Серверы")},
          {QStringLiteral("account"), pick("Account", "Аккаунт")}};
}

}  // namespace orvantis::shell
