#pragma once
// The colours every screen draws with: the house palettes (light and dark)
// and the calm mode's minimal palettes, each made from ten tones of its
// accent, light to dark.

#include <QColor>

#include "app/core/appearance/appearance_choices.h"

namespace orvantis::appearance {

struct Palette {
  bool dark = false;
  bool minimal = false;
  QColor raised;  // cards and fields above the page
  QColor background;
  QColor sunken;
  QColor hairline;
  QColor text;
  QColor textSoft;
  QColor textFaint;
  QColor accent;
  QColor accentSoft;
  QColor onAccent;  // text on the accent
  QColor success;
  QColor successSoft;
  QColor warning;
  QColor warningSoft;
  QColor danger;
  QColor dangerSoft;
};

Palette housePalette(bool dark);
Palette minimalPalette(bool dark, Accent accent);

// The palette a screen uses: the minimal one of the accent in calm mode.
Palette paletteFor(bool dark, const InterfacePreferences& preferences);

// The WCAG 2 contrast ratio of two colours, from 1 to 21.
double contrastRatio(const QColor& first, const QColor& second);

}  // namespace orvantis::appearance
