#include "tests/app/features/person.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTest>

namespace orvantis::testing {

QQuickItem* visibleItem(QQuickItem* root, const QString& name) {
  if (root == nullptr || !root->isVisible()) return nullptr;
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems()) {
    if (QQuickItem* found = visibleItem(child, name)) return found;
  }
  return nullptr;
}

bool pagesMoving(QQuickItem* root) {
  if (root == nullptr || !root->isVisible()) return false;
  if (root->inherits("QQuickStackView") && root->property("busy").toBool()) return true;
  for (QQuickItem* child : root->childItems()) {
    if (pagesMoving(child)) return true;
  }
  return false;
}

QQuickItem* Person::await(const QString& name) {
  QQuickItem* item = nullptr;
  QPointF at;
  QElapsedTimer still;
  const bool found = QTest::qWaitFor(
      [&] {
        item = visibleItem(window_.contentItem(), name);
        if (item == nullptr || pagesMoving(window_.contentItem())) return false;
        const QPointF now = item->mapToScene(QPointF(0, 0));
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        if (!QRectF(0, 0, window_.width(), window_.height()).contains(centre)) return false;
        if (now != at || !still.isValid()) {
          at = now;
          still.start();
        }
        return still.elapsed() >= 300;
      },
      20000);
  // What the window showed instead, for whoever reads the failure.
  if (!found) photograph(QDir::temp().filePath(name + QStringLiteral("-missing.png")));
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
  return settled && QDir().mkpath(QFileInfo(path).absolutePath()) && window_.grabWindow().save(path);
}

}  // namespace orvantis::testing
