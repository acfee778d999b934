/*
 * Drives a window with simulated mouse and key events and reads it back through its item tree. The
 * tree walks skip hidden branches; await() polls them until a control is in place, and press(),
 * type() and text() build on that wait. seesText() polls the tree directly, and photograph() waits
 * only for pages to rest. QTest::qWaitFor processes events between checks, so the interface keeps
 * moving meanwhile.
 */
#include "tests/app/features/person.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <algorithm>

namespace orvantis::testing {

QQuickItem* visibleItem(QQuickItem* root, const QString& name) {
  if (root == nullptr || !root->isVisible()) return nullptr;
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems()) {
    if (QQuickItem* found = visibleItem(child, name)) return found;
  }
  return nullptr;
}

QStringList visibleTexts(QQuickItem* root, const QString& skipped) {
  // An empty `skipped` must not be compared: items without an object name would match it and their
  // branches would be lost.
  if (root == nullptr || !root->isVisible() || (!skipped.isEmpty() && root->objectName() == skipped)) return {};
  QStringList texts;
  const QVariant text = root->property("text");
  if (text.typeId() == QMetaType::QString && !text.toString().isEmpty()) texts.append(text.toString());
  for (QQuickItem* child : root->childItems()) texts += visibleTexts(child, skipped);
  return texts;
}

bool pagesMoving(QQuickItem* root) {
  if (root == nullptr || !root->isVisible()) return false;
  if (root->inherits("QQuickStackView") && root->property("busy").toBool()) return true;
  for (QQuickItem* child : root->childItems()) {
    if (pagesMoving(child)) return true;
  }
  return false;
}

namespace {

QQuickItem* enclosingList(QQuickItem* item) {
  for (QQuickItem* list = item->parentItem(); list != nullptr; list = list->parentItem()) {
    if (list->inherits("QQuickFlickable")) return list;
  }
  return nullptr;
}

// Whether the item's middle shows: inside the window and inside the list
// that holds it (outside its list it cannot be pressed).
bool middleShows(QQuickItem* item, const QQuickWindow& window) {
  const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  if (!QRectF(0, 0, window.width(), window.height()).contains(centre)) return false;
  // Only the nearest list is checked and scrolled; a list further out is left alone.
  QQuickItem* list = enclosingList(item);
  return list == nullptr || list->mapRectToScene(QRectF(0, 0, list->width(), list->height())).contains(centre);
}

// Scrolls the nearest list around `item` so that its middle shows, as a
// person scrolls to what they look for.
void scrollIntoView(QQuickItem* item) {
  QQuickItem* list = enclosingList(item);
  if (list == nullptr) return;
  auto* content = list->property("contentItem").value<QQuickItem*>();
  if (content == nullptr) return;
  const QPointF middle = item->mapToItem(content, QPointF(0, item->height() / 2));
  // With a 1000 high content in a 400 high list the furthest offset is 600: a middle at 900 asks
  // for 700 and gets 600, one at 100 asks for -100 and gets 0.
  const qreal furthest = std::max<qreal>(0, list->property("contentHeight").toReal() - list->height());
  list->setProperty("contentY", std::clamp<qreal>(middle.y() - list->height() / 2, 0, furthest));
}

}  // namespace

QQuickItem* Person::await(const QString& name) {
  QQuickItem* item = nullptr;
  QPointF at;
  QElapsedTimer still;
  const bool found = QTest::qWaitFor(
      [&] {
        item = visibleItem(window_.contentItem(), name);
        if (item == nullptr || pagesMoving(window_.contentItem())) return false;
        const QPointF now = item->mapToScene(QPointF(0, 0));
        if (!middleShows(item, window_)) {
          scrollIntoView(item);
          return false;
        }
        // Each change of place restarts the 300 ms. The isValid() test starts the clock for an
        // item at the scene's origin, which equals the initial `at`.
        if (now != at || !still.isValid()) {
          at = now;
          still.start();
        }
        return still.elapsed() >= 300;
      },
      20000);
  // What the window showed instead, for whoever reads the failure.
  if (!found) photograph(QDir::temp().filePath(name + QStringLiteral("-missing.png")));
  // `item` may still hold the last round's find after a timeout, so `found` decides.
  return found ? item : nullptr;
}

bool Person::press(const QString& name) {
  QQuickItem* item = await(name);
  if (item == nullptr) return false;
  const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QTest::mouseClick(&window_, Qt::LeftButton, {}, centre.toPoint());
  return true;
}

bool Person::type(const QString& name, const QString& text) {
  if (!press(name)) return false;
  // The click in press() comes first to give the field the focus, as keys go to the window and not
  // to the item. Text already in the field is not cleared.
  for (const QChar letter : text) QTest::keyClick(&window_, letter.toLatin1());
  return true;
}

QString Person::text(const QString& name) {
  QQuickItem* item = await(name);
  return item == nullptr ? QStringLiteral("<no %1>").arg(name) : item->property("text").toString();
}

bool Person::seesText(const QString& name, const QString& expected, int seconds, QString* seen) {
  QString last;
  const bool saw = QTest::qWaitFor(
      [&] {
        // No await() here: a text counts even while its control is scrolled out of view or moving.
        // A missing control reads as "<no name>", which `seen` then reports.
        QQuickItem* item = visibleItem(window_.contentItem(), name);
        last = item == nullptr ? QStringLiteral("<no %1>").arg(name) : item->property("text").toString();
        return last == expected;
      },
      seconds * 1000);
  if (seen != nullptr) *seen = last;
  return saw;
}

bool Person::photograph(const QString& path) {
  // A picture taken mid cross-fade shows two pages at once.
  const bool settled = QTest::qWaitFor([this] { return !pagesMoving(window_.contentItem()); }, 20000);
  // The order matters: the folder must exist before save(), which takes the image format from the
  // path's suffix.
  return settled && QDir().mkpath(QFileInfo(path).absolutePath()) && window_.grabWindow().save(path);
}

}  // namespace orvantis::testing
