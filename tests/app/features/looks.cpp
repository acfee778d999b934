/*
 * Turns a look into what a test run needs from it: a name for the test and a palette set on the
 * whole application.
 */
#include "tests/app/features/looks.h"

#include <QGuiApplication>

#include <algorithm>

namespace orvantis::testing {

QPalette darkPalette() {
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(0x20, 0x22, 0x25));
  palette.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
  palette.setColor(QPalette::Base, QColor(0x2a, 0x2c, 0x30));
  palette.setColor(QPalette::AlternateBase, QColor(0x30, 0x33, 0x37));
  palette.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
  palette.setColor(QPalette::Button, QColor(0x33, 0x36, 0x3a));
  palette.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
  palette.setColor(QPalette::Highlight, QColor(0x4f, 0x8a, 0x6b));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
  return palette;
}

std::string testNameOf(const Look& look) {
  std::string name = look.name;
  // GoogleTest takes only letters, digits and underscores in a parameterised name, so
  // "russian-dark" becomes "russiandark".
  name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
  return name;
}

// A light look sets a palette too: the application's palette outlasts a test, so an earlier dark
// one would otherwise stay.
void wearPalette(const Look& look) { QGuiApplication::setPalette(look.dark ? darkPalette() : QPalette()); }

}  // namespace orvantis::testing
