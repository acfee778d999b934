#pragma once
// What the update banner on the home screen and the update row of the
// settings say about the update controller's state, in English or Russian.

#include <QString>

#include <optional>

#include "app/core/l10n/texts.h"
#include "app/core/updates/update_snapshot.h"

namespace orvantis::update_screens {

struct UpdateBannerTexts {
  bool visible = false;
  QString title;               // "Version 1.2.0"
  QString notes;               // empty: none
  QString progress;            // downloading only: "Downloading 42%"
  bool progressKnown = false;  // false: an indeterminate bar
  QString failure;             // failed only
  QString mainAction;          // "Update" while on offer; empty: none
  QString notNow;              // "Not now" unless mandatory; empty: none
  QString cancel;              // while downloading
  QString openSite;            // after a failure but an untrusted one
  bool closable = false;
};

UpdateBannerTexts bannerTexts(const updates::UpdateSnapshot& snapshot, const l10n::L& l);

// The failure's sentence; "Could not update" without a kind.
QString failureText(std::optional<updates::UpdateFailure> failure, const l10n::L& l);

// The update row's second line; `runningVersion` empty while unknown.
QString updateRowLine(const updates::UpdateSnapshot& snapshot, const QString& runningVersion, const l10n::L& l);

}  // namespace orvantis::update_screens
