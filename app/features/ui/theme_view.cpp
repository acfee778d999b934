/*
 * Supplies QML with colours and type sizes taken from the appearance controller and, when no
 * colour mode is chosen, from the desktop palette. Appearance changes and desktop palette changes
 * both end in refresh(), which stores a new palette and then emits changed(). Type sizes are not
 * stored but scaled at each read. The view built last is the one create() returns.
 */
#include "app/features/ui/theme_view.h"

#include <QEvent>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPalette>

#include <cmath>

namespace orvantis::ui {
namespace {

ThemeView* current = nullptr;

// Qt 6.4 has no colour-scheme hint; the desktop palette's window colour tells.
bool desktopIsDark() { return QGuiApplication::palette().color(QPalette::Window).lightness() < 128; }

}  // namespace

ThemeView::ThemeView(appearance::AppearanceController& appearance, QObject* parent)
    : QObject(parent), appearance_(appearance) {
  current = this;
  connect(&appearance_, &appearance::AppearanceController::changed, this, &ThemeView::refresh);
  // "Match system" follows a desktop that changes its palette while we run.
  if (qApp != nullptr) qApp->installEventFilter(this);
  refresh();
}

ThemeView::~ThemeView() {
  if (current == this) current = nullptr;
}

ThemeView* ThemeView::create(QQmlEngine*, QJSEngine*) {
  // Ownership stays with the program; otherwise the engine would delete the view along with
  // itself.
  if (current != nullptr) QJSEngine::setObjectOwnership(current, QJSEngine::CppOwnership);
  return current;
}

bool ThemeView::eventFilter(QObject* watched, QEvent* event) {
  // A filter on the application object sees the events of other objects too, hence the test of
  // watched. With an explicit colour mode the desktop has no say, so its palette change is
  // ignored.
  if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && !appearance_.mode()) refresh();
  return QObject::eventFilter(watched, event);
}

void ThemeView::refresh() {
  const std::optional<appearance::ColourMode> mode = appearance_.mode();
  const bool dark = mode ? *mode == appearance::ColourMode::dark : desktopIsDark();
  // Has to be stored before changed() is emitted, because bindings read the colours from palette_
  // in response.
  palette_ = appearance::paletteFor(dark, appearance_.interface());
  emit changed();
}

int ThemeView::scaled(int pixels) const {
  // Rounds to the nearest pixel instead of cutting off: a factor of 1.2 would turn 14 into 16.8
  // and so into 17.
  return static_cast<int>(std::lround(pixels * appearance::factorOf(appearance_.interface().textSize)));
}

}  // namespace orvantis::ui
