#pragma once
// What a person chooses about the look: the colour mode (or the system's),
// the text size, the calm mode and its accent, and how each is stored.

#include <QString>

#include <optional>

namespace orvantis::appearance {

// Stored names: "svetlaya" (light), "tyomnaya" (dark).
enum class ColourMode { light, dark };
enum class TextSize { system, larger, largest };
enum class Accent { olive, slate, sand, rose };

inline constexpr char kThemeKey[] = "orvantis.theme";
inline constexpr char kTextSizeKey[] = "orvantis.interface.textSize";
inline constexpr char kCalmModeKey[] = "orvantis.interface.calmMode";
inline constexpr char kAccentKey[] = "orvantis.interface.accent";

struct InterfacePreferences {
  TextSize textSize = TextSize::system;
  bool calmMode = false;
  Accent accent = Accent::olive;

  friend bool operator==(const InterfacePreferences&, const InterfacePreferences&) = default;
};

// None for anything but a mode's stored name: the system's mode is followed.
std::optional<ColourMode> colourModeNamed(const QString& name);
QString nameOf(ColourMode mode);

// Anything unknown is the default (`system`, `olive`).
TextSize textSizeNamed(const QString& name);
QString nameOf(TextSize size);
Accent accentNamed(const QString& name);
QString nameOf(Accent accent);

// 1.0, 1.12, 1.25.
double factorOf(TextSize size);

}  // namespace orvantis::appearance
