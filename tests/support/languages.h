#pragma once
// The two text tables, for tests that check what a person reads.

#include "app/core/l10n/texts.h"

namespace orvantis {

inline const l10n::L& en = l10n::L::of(l10n::Language::english);
inline const l10n::L& ru = l10n::L::of(l10n::Language::russian);

// For case tables that have a language column.
inline const l10n::L& textsIn(bool russian) { return russian ? ru : en; }

}  // namespace orvantis
