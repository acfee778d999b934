/*
 * Builds the full set of colours for a screen from the dark flag, the calm mode and the accent.
 * `paletteFor` picks either the fixed house palette or a minimal one, which starts as a copy of
 * the house palette and has its surface, text and accent colours replaced by tones of the chosen
 * accent. The tone tables are built once and then only read. The contrast calculation stands apart
 * from this path and works on any two colours.
 */
#include "app/core/appearance/palette.h"

#include <array>
#include <cmath>

namespace orvantis::appearance {
namespace {

using Tones = std::array<QColor, 10>;

// Light to dark.
const Tones& tonesOf(Accent accent) {
  // Position is meaning here: `minimalPalette` picks tones by index, 0 being the lightest and 9
  // the darkest, so reordering a row would swap the roles of its colours.
  static const Tones olive{QColor(0xf6f6f0), QColor(0xecece2), QColor(0xdcdccb), QColor(0xc4c4aa), QColor(0xa3a383),
                           QColor(0x7f7f5e), QColor(0x5c5c41), QColor(0x4a4a35), QColor(0x323224), QColor(0x1f1f16)};
  static const Tones slate{QColor(0xf4f6f8), QColor(0xe8ecf0), QColor(0xd5dce3), QColor(0xb9c4cf), QColor(0x96a4b3),
                           QColor(0x6f7f90), QColor(0x536171), QColor(0x434f5c), QColor(0x2d3640), QColor(0x1b2128)};
  static const Tones sand{QColor(0xf8f5ef), QColor(0xefe9dd), QColor(0xe2d8c4), QColor(0xcdbd9e), QColor(0xb09c77),
                          QColor(0x877350), QColor(0x66563a), QColor(0x534530), QColor(0x382f21), QColor(0x231d14)};
  static const Tones rose{QColor(0xf8f4f4), QColor(0xf0e7e8), QColor(0xe3d3d5), QColor(0xcfb6b9), QColor(0xb39296),
                          QColor(0x8b6b70), QColor(0x6b5054), QColor(0x564144), QColor(0x3a2c2e), QColor(0x241b1c)};
  switch (accent) {
    case Accent::slate:
      return slate;
    case Accent::sand:
      return sand;
    case Accent::rose:
      return rose;
    // Olive leaves the switch for the final return, which also answers for a value outside the
    // enum.
    case Accent::olive:
      break;
  }
  return olive;
}

// Undoes the sRGB curve for one component between 0 and 1. Very dark values are simply divided,
// the rest follow the power curve: 0.02 becomes about 0.0015 and 0.5 about 0.214.
double channel(double value) { return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); }

// The weights add up to 1, so black gives 0 and white gives 1. Alpha plays no part.
double luminance(const QColor& colour) {
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

}  // namespace

Palette housePalette(bool dark) {
  if (dark) {
    return {.dark = true,
            .raised = QColor(0x1d2521),
            .background = QColor(0x141a17),
            .sunken = QColor(0x0e1311),
            .hairline = QColor(0x34403a),
            .text = QColor(0xece8df),
            .textSoft = QColor(0xbdb8ad),
            .textFaint = QColor(0x908b81),
            .accent = QColor(0x86c0a1),
            .accentSoft = QColor(0x23362c),
            .onAccent = QColor(0x0d1310),
            .success = QColor(0x6cc28f),
            .successSoft = QColor(0x1e3327),
            .warning = QColor(0xe0b45a),
            .warningSoft = QColor(0x3a2f17),
            .danger = QColor(0xf2867c),
            .dangerSoft = QColor(0x3d1f1c)};
  }
  // `dark` and `minimal` are not named here and keep their default, false.
  return {.raised = QColor(0xfcfaf5),
          .background = QColor(0xf3f0e8),
          .sunken = QColor(0xe9e4d9),
          .hairline = QColor(0xd6cfc0),
          .text = QColor(0x1c2420),
          .textSoft = QColor(0x47524b),
          .textFaint = QColor(0x69726b),
          .accent = QColor(0x2f5d46),
          .accentSoft = QColor(0xdbe7df),
          .onAccent = QColor(0xffffff),
          .success = QColor(0x2b7049),
          .successSoft = QColor(0xdcefe3),
          .warning = QColor(0x7d5200),
          .warningSoft = QColor(0xf6e7c8),
          .danger = QColor(0xb3261e),
          .dangerSoft = QColor(0xf7dedb)};
}

Palette minimalPalette(bool dark, Accent accent) {
  const Tones& t = tonesOf(accent);
  // The state colours stay the house's: a failure looks like one in any palette.
  Palette palette = housePalette(dark);
  palette.minimal = true;
  // The two branches take their tones from opposite ends: text is t[0] on t[9] in the dark and
  // t[9] on t[1] in the light.
  if (dark) {
    palette.raised = t[8];
    palette.background = t[9];
    // The background already has the darkest tone, so a deeper one is computed: a factor of 130
    // divides the colour's HSV value by 1.3.
    palette.sunken = t[9].darker(130);
    palette.hairline = t[7];
    palette.text = t[0];
    palette.textSoft = t[2];
    palette.textFaint = t[4];
    // The accent is a light tone in the dark palette, so what is drawn on it takes the darkest
    // one, t[9].
    palette.accent = t[3];
    palette.accentSoft = t[7];
    palette.onAccent = t[9];
  } else {
    palette.raised = t[0];
    palette.background = t[1];
    palette.sunken = t[2];
    palette.hairline = t[3];
    palette.text = t[9];
    palette.textSoft = t[7];
    palette.textFaint = t[5];
    palette.accent = t[6];
    palette.accentSoft = t[2];
    palette.onAccent = t[0];
  }
  return palette;
}

Palette paletteFor(bool dark, const InterfacePreferences& preferences) {
  // The chosen accent has no effect outside calm mode.
  return preferences.calmMode ? minimalPalette(dark, preferences.accent) : housePalette(dark);
}

double contrastRatio(const QColor& first, const QColor& second) {
  const double a = luminance(first);
  const double b = luminance(second);
  // Putting the lighter colour on top makes the order of the arguments irrelevant. The 0.05 keeps
  // the divisor above zero: white and black give 1.05 / 0.05 = 21, equal colours give 1.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace orvantis::appearance
