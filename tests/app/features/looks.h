#pragma once
// The four looks every screen is photographed in: English and Russian, each
// with the desktop's light and dark palette.

#include <QPalette>

#include <array>
#include <string>

#include "app/core/l10n/texts.h"

namespace orvantis::testing {

struct Look {
  const char* name;
  bool russian;
  bool dark;

  l10n::Language language() const { return russian ? l10n::Language::russian : l10n::Language::english; }
};

inline constexpr std::array<Look, 4> kLooks{Look{"english-light", false, false}, Look{"english-dark", false, true},
                                            Look{"russian-light", true, false}, Look{"russian-dark", true, true}};

// The look's name as a test's name ("englishlight").
std::string testNameOf(const Look& look);

// What a desktop in dark mode hands the program.
QPalette darkPalette();

// Puts the look's palette on the application.
void wearPalette(const Look& look);

}  // namespace orvantis::testing
