#pragma once
// The person in front of the window: finds controls by object name, presses
// and types as a person would, reads what the screen says, and photographs
// the window for whoever reviews a run.

#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

namespace orvantis::testing {

// The first visible item of that name under `root`, depth first.
QQuickItem* visibleItem(QQuickItem* root, const QString& name);

// The texts of every visible item under `root` that shows one, depth first;
// nothing under an item named `skipped`.
QStringList visibleTexts(QQuickItem* root, const QString& skipped = {});

// True while a page stack under `root` changes pages. Its transitions move
// the pages' pictures only: a page's position jumps when the transition ends,
// and until then the stack takes no presses.
bool pagesMoving(QQuickItem* root);

class Person {
 public:
  explicit Person(QQuickWindow& window) : window_(window) {}

  // The control once it is visible, its middle inside the window, no page
  // moving, and it has kept its place for a moment; null after 20 s.
  QQuickItem* await(const QString& name);
  bool press(const QString& name);
  // Latin letters only.
  bool type(const QString& name, const QString& text);
  QString text(const QString& name);
  // Waits up to `seconds` until the control `name` says `expected`; false
  // (and the last text in `seen`) when it never does.
  bool seesText(const QString& name, const QString& expected, int seconds, QString* seen = nullptr);
  // The window as a PNG file, once no page is moving; false when it could not be written.
  bool photograph(const QString& path);
  QQuickWindow& window() const { return window_; }

 private:
  QQuickWindow& window_;
};

}  // namespace orvantis::testing
