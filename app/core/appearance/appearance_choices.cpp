/*
 * Converts the appearance choices to and from their text names and gives each text size its scale
 * factor. Names are matched exactly, case included, and each pair of functions must use the same
 * spelling for a choice to survive the round trip.
 */
#include "app/core/appearance/appearance_choices.h"

namespace orvantis::appearance {

// An unknown name gives none, leaving the choice of mode to the caller, whereas text size and
// accent fall back to a value of their own.
std::optional<ColourMode> colourModeNamed(const QString& name) {
  if (name == u"svetlaya") return ColourMode::light;
  if (name == u"tyomnaya") return ColourMode::dark;
  return std::nullopt;
}

QString nameOf(ColourMode mode) {
  return mode == ColourMode::dark ? QStringLiteral("tyomnaya") : QStringLiteral("svetlaya");
}

TextSize textSizeNamed(const QString& name) {
  if (name == u"larger") return TextSize::larger;
  if (name == u"largest") return TextSize::largest;
  return TextSize::system;
}

QString nameOf(TextSize size) {
  switch (size) {
    case TextSize::larger:
      return QStringLiteral("larger");
    case TextSize::largest:
      return QStringLiteral("largest");
    // Leaves the switch for the final return, which also serves any value outside the enumerators.
    case TextSize::system:
      break;
  }
  return QStringLiteral("system");
}

Accent accentNamed(const QString& name) {
  if (name == u"slate") return Accent::slate;
  if (name == u"sand") return Accent::sand;
  if (name == u"rose") return Accent::rose;
  // Olive is the fallback for unknown names as well as its own, so "olive" needs no test.
  return Accent::olive;
}

QString nameOf(Accent accent) {
  switch (accent) {
    case Accent::slate:
      return QStringLiteral("slate");
    case Accent::sand:
      return QStringLiteral("sand");
    case Accent::rose:
      return QStringLiteral("rose");
    case Accent::olive:
      break;
  }
  return QStringLiteral("olive");
}

// A multiplier: at `larger` a size of 100 becomes 112, at `largest` 125, while `system` leaves it
// as it is.
double factorOf(TextSize size) {
  switch (size) {
    case TextSize::larger:
      return 1.12;
    case TextSize::largest:
      return 1.25;
    case TextSize::system:
      break;
  }
  return 1.0;
}

}  // namespace orvantis::appearance
