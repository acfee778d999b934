/*
 * Connects the update controller and the locale to the update banner and the settings row. A
 * change in either rebuilds texts_ from the current snapshot and then emits changed(). Banner
 * wording is therefore stored between changes, while the row's texts, the download state and the
 * progress are worked out at each read. Actions go straight to the update controller.
 */
#include "app/features/update/update_banner_controller.h"

#include "app/core/l10n/texts.h"
#include "app/core/updates/update_controller.h"

namespace orvantis::update_screens {

using l10n::Text;

using updates::UpdateStage;

UpdateBannerController::UpdateBannerController(updates::UpdateController& updates, const l10n::LocaleController& locale,
                                               QObject* parent)
    : QObject(parent), updates_(updates), locale_(locale) {
  connect(&locale_, &l10n::LocaleController::changed, this, &UpdateBannerController::refresh);
  connect(&updates_, &updates::UpdateController::changed, this, [this] { refresh(); });
  // Fills texts_ at once, so an update found before this object existed is shown without waiting
  // for a signal.
  refresh();
}

void UpdateBannerController::refresh() {
  // Replaces the whole value, so no text of an earlier stage, such as a failure, is left standing.
  texts_ = bannerTexts(updates_.snapshot(), locale_.texts());
  emit changed();
}

bool UpdateBannerController::downloading() const { return updates_.snapshot().stage == UpdateStage::downloading; }

// A fraction, not a percentage: 0.42 here is what the texts show as 42%.
double UpdateBannerController::progress() const { return updates_.snapshot().progress; }

QString UpdateBannerController::rowTitle() const { return locale_.texts().text(Text::updates); }

QString UpdateBannerController::rowLine() const {
  return updateRowLine(updates_.snapshot(), updates_.runningVersion(), locale_.texts());
}

bool UpdateBannerController::rowEnabled() const {
  const UpdateStage stage = updates_.snapshot().stage;
  // Keeps the row from asking for a check while one is running or a download is under way.
  return stage != UpdateStage::checking && stage != UpdateStage::downloading;
}

void UpdateBannerController::install() { updates_.install(); }
void UpdateBannerController::skip() { updates_.skip(); }
void UpdateBannerController::dismiss() { updates_.dismiss(); }
void UpdateBannerController::cancel() { updates_.cancelInstall(); }
void UpdateBannerController::openDownloadPage() { updates_.openDownloadPage(); }
void UpdateBannerController::checkNow() { updates_.check(true); }

}  // namespace orvantis::update_screens
