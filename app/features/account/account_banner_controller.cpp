/*
 * Keeps one banner in step with the account. Each change of the account screen controller runs
 * update(), which takes the subscription from the view, weighs it against the stored dismissal and
 * the present time, and publishes the resulting stage through changed(). The getters derive what
 * they return from that stage and the kept subscription, and dismiss() replaces the dismissal and
 * then takes the same path.
 */
#include "app/features/account/account_banner_controller.h"

#include "app/core/account/account_controller.h"
#include "app/core/diagnostics/diagnostics.h"
#include "app/features/account/account_flow_texts.h"

namespace orvantis::account_screens {
namespace {

void recordFailedWrite() {
  Diagnostics::current().record(DiagnosticSource::storage, DiagnosticCode::failed, {.stage = DiagnosticStage::write});
}

}  // namespace

AccountBannerController::AccountBannerController(account::BannerKind kind, AccountScreenController& account,
                                                 PreferencesStore& preferences, QObject* parent)
    : QObject(parent),
      kind_(kind),
      account_(account),
      preferences_(preferences),
      dismissal_(account::readDismissal(preferences, kind)) {
  connect(&account_, &AccountScreenController::changed, this, &AccountBannerController::update);
  update();
}

void AccountBannerController::update() {
  const account::AccountView& view = account_.account().view();
  // While the account loads again the banner keeps what it showed.
  if (view.phase == account::AccountView::Phase::data) subscription_ = view.data.subscription;
  if (view.phase == account::AccountView::Phase::error) subscription_.reset();
  // A dismissal kept from before periods were stored belongs to the period
  // it is first seen in, so that the next renewal shows the banner again.
  if (dismissal_ && !dismissal_->period && subscription_) {
    dismissal_->period = account::periodOf(*subscription_);
    // The dismissed stage stays as it was stored; just the missing period is filled in and written
    // back.
    if (!account::storeDismissal(preferences_, kind_, dismissal_->stage, *dismissal_->period)) recordFailedWrite();
  }
  // The stage moves on when update() runs, not by a timer, so a banner can grow more urgent on an
  // account change that left the subscription as it was.
  stage_ = account::shownStage(kind_, subscription_, dismissal_, QDateTime::currentDateTime());
  emit changed();
}

AccountBannerController::Stage AccountBannerController::stage() const {
  if (!stage_) return Stage::None;
  // Stages count from 0 within a kind: index 2 gives 1 + 2 = Ended for the expiry banner and 4 + 2
  // = TrafficUsedUp for the other. The order of the enumerators must keep to this.
  const int first = kind_ == account::BannerKind::expiry ? int(Stage::EndsSoon) : int(Stage::TrafficLow);
  return static_cast<Stage>(first + *stage_);
}

bool AccountBannerController::trial() const { return subscription_ && subscription_->isTrial; }

int AccountBannerController::daysLeft() const {
  return subscription_ ? static_cast<int>(subscription_->daysLeft().value_or(0)) : 0;
}

void AccountBannerController::dismiss() {
  if (!stage_ || !subscription_) return;
  // Set in memory before the write, so that the dismissal counts for this object even when storing
  // it fails.
  dismissal_ = account::BannerDismissal{.stage = account::stageName(kind_, *stage_),
                                        .period = account::periodOf(*subscription_)};
  if (!account::storeDismissal(preferences_, kind_, dismissal_->stage, *dismissal_->period)) recordFailedWrite();
  update();
}

void AccountBannerController::renew() const { account_.openWebAccount(); }

QString AccountBannerController::title() const { return bannerTexts(stage(), trial(), daysLeft(), account_.l()).title; }

QString AccountBannerController::subtitle() const {
  return bannerTexts(stage(), trial(), daysLeft(), account_.l()).subtitle;
}

}  // namespace orvantis::account_screens
