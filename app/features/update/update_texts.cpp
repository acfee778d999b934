/*
 * Turns an update snapshot into the words of the banner and of the settings row, using functions
 * without state. bannerTexts fills just the fields that suit the stage and leaves the others at
 * their defaults, while updateRowLine gives a single line per stage. Both use percent() for
 * progress and failureText() for errors, but the row names the cause only when the update was
 * untrusted.
 */
#include "app/features/update/update_texts.h"

#include <cmath>

#include "app/core/l10n/texts.h"

namespace orvantis::update_screens {
namespace {

using l10n::Text;
using updates::UpdateFailure;
using updates::UpdateStage;

// Rounds to the nearest whole number: 0.426 gives "43%", and 0.996 already reads "100%".
QString percent(double progress) { return QString::number(std::lround(progress * 100)) + QLatin1Char('%'); }

}  // namespace

QString failureText(std::optional<UpdateFailure> failure, const l10n::L& l) {
  if (!failure) return l.text(Text::couldNotUpdate);
  switch (*failure) {
    case UpdateFailure::checksum:
      return l.text(Text::updateFileMismatch);
    case UpdateFailure::generic:
      return l.text(Text::updateManually);
    case UpdateFailure::untrusted:
      return l.text(Text::updateUntrusted);
  }
  // Catches a value that none of the cases names.
  return l.text(Text::couldNotUpdate);
}

UpdateBannerTexts bannerTexts(const updates::UpdateSnapshot& snapshot, const l10n::L& l) {
  UpdateBannerTexts texts;
  if (!snapshot.hasUpdate()) return texts;
  // Relies on hasUpdate() being true only when an entry is present; there is no further check
  // before the dereference.
  const updates::UpdateInfo& entry = *snapshot.entry;
  texts.visible = true;
  texts.title = l.text(Text::versionPrefix) + entry.version;
  texts.notes = entry.notes.value_or(QString());
  switch (snapshot.stage) {
    case UpdateStage::downloading:
      // Zero counts as not known yet and gives the text without a number, whereas 0.004 already
      // shows "0%".
      texts.progressKnown = snapshot.progress > 0;
      texts.progress = texts.progressKnown ? l.text(Text::downloadingPercentPrefix) + percent(snapshot.progress)
                                           : l.text(Text::downloading);
      texts.cancel = l.text(Text::cancel);
      break;
    case UpdateStage::ready:
      texts.progress = l.text(Text::startingTheInstaller);
      texts.progressKnown = true;
      break;
    case UpdateStage::failed:
      texts.failure = failureText(snapshot.failure, l);
      // An empty failure also differs from untrusted, so a failure without a stated cause still
      // offers the site.
      if (snapshot.failure != UpdateFailure::untrusted) texts.openSite = l.text(Text::openSite);
      break;
    // Also takes in a check that runs while an entry is held: the update stays on offer, though
    // the banner cannot be closed until the check ends.
    default:
      texts.mainAction = l.text(Text::update);
      if (!entry.mandatory) texts.notNow = l.text(Text::notNow);
      break;
  }
  texts.closable =
      !entry.mandatory && snapshot.stage != UpdateStage::checking && snapshot.stage != UpdateStage::downloading;
  return texts;
}

QString updateRowLine(const updates::UpdateSnapshot& snapshot, const QString& runningVersion, const l10n::L& l) {
  switch (snapshot.stage) {
    case UpdateStage::idle:
      if (runningVersion.isEmpty()) return l.text(Text::rowCheckForUpdates);
      return l.text(Text::rowUpToDate).arg(runningVersion);
    case UpdateStage::checking:
      return l.text(Text::rowChecking);
    case UpdateStage::available: {
      // Unlike in bannerTexts, no hasUpdate() test comes first, so a missing entry is handled here
      // and leaves the version blank.
      const QString version = snapshot.entry ? snapshot.entry->version : QString();
      return l.text(Text::rowAvailable).arg(version);
    }
    case UpdateStage::downloading:
      return l.text(Text::rowDownloadingPrefix) + percent(snapshot.progress);
    case UpdateStage::ready:
      return l.text(Text::rowStartingInstaller);
    case UpdateStage::failed:
      // A checksum failure thus reads as the general "could not update" text here, while the
      // banner tells of the mismatch.
      return snapshot.failure == UpdateFailure::untrusted ? failureText(UpdateFailure::untrusted, l)
                                                          : failureText(std::nullopt, l);
  }
  return {};
}

}  // namespace orvantis::update_screens
