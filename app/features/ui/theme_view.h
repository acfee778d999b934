#pragma once
// The look every screen binds to, as the QML singleton `Theme`: the colours
// of the palette in use (house or minimal, light or dark), the type sizes
// scaled by the chosen text size, and whether motion is reduced. Follows the
// person's choices and, for "match system", the desktop's palette.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

#include "app/core/appearance/appearance_controller.h"
#include "app/core/appearance/palette.h"

class QQmlEngine;
class QJSEngine;

namespace orvantis::ui {

class ThemeView : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Theme)
  QML_SINGLETON
  Q_PROPERTY(bool dark READ dark NOTIFY changed)
  Q_PROPERTY(bool calm READ calm NOTIFY changed)
  Q_PROPERTY(bool reducedMotion READ calm NOTIFY changed)
  Q_PROPERTY(QColor raised READ raised NOTIFY changed)
  Q_PROPERTY(QColor background READ background NOTIFY changed)
  Q_PROPERTY(QColor sunken READ sunken NOTIFY changed)
  Q_PROPERTY(QColor hairline READ hairline NOTIFY changed)
  Q_PROPERTY(QColor text READ text NOTIFY changed)
  Q_PROPERTY(QColor textSoft READ textSoft NOTIFY changed)
  Q_PROPERTY(QColor textFaint READ textFaint NOTIFY changed)
  Q_PROPERTY(QColor accent READ accent NOTIFY changed)
  Q_PROPERTY(QColor accentSoft READ accentSoft NOTIFY changed)
  Q_PROPERTY(QColor onAccent READ onAccent NOTIFY changed)
  Q_PROPERTY(QColor success READ success NOTIFY changed)
  Q_PROPERTY(QColor warning READ warning NOTIFY changed)
  Q_PROPERTY(QColor danger READ danger NOTIFY changed)
  Q_PROPERTY(QColor dangerSoft READ dangerSoft NOTIFY changed)
  // Type sizes in pixels, the text size already applied.
  Q_PROPERTY(int captionSize READ captionSize NOTIFY changed)
  Q_PROPERTY(int bodySize READ bodySize NOTIFY changed)
  Q_PROPERTY(int emphasisSize READ emphasisSize NOTIFY changed)
  Q_PROPERTY(int sectionSize READ sectionSize NOTIFY changed)
  Q_PROPERTY(int cardTitleSize READ cardTitleSize NOTIFY changed)
  Q_PROPERTY(int titleSize READ titleSize NOTIFY changed)
  Q_PROPERTY(int headerSize READ headerSize NOTIFY changed)
  Q_PROPERTY(int displaySize READ displaySize NOTIFY changed)
  Q_PROPERTY(int wordmarkSize READ wordmarkSize NOTIFY changed)

 public:
  // The program's look; becomes the one QML engines get until it ends.
  explicit ThemeView(appearance::AppearanceController& appearance, QObject* parent = nullptr);
  ~ThemeView() override;

  static ThemeView* create(QQmlEngine*, QJSEngine*);

  bool dark() const { return palette_.dark; }
  bool calm() const { return appearance_.interface().calmMode; }
  QColor raised() const { return palette_.raised; }
  QColor background() const { return palette_.background; }
  QColor sunken() const { return palette_.sunken; }
  QColor hairline() const { return palette_.hairline; }
  QColor text() const { return palette_.text; }
  QColor textSoft() const { return palette_.textSoft; }
  QColor textFaint() const { return palette_.textFaint; }
  QColor accent() const { return palette_.accent; }
  QColor accentSoft() const { return palette_.accentSoft; }
  QColor onAccent() const { return palette_.onAccent; }
  QColor success() const { return palette_.success; }
  QColor warning() const { return palette_.warning; }
  QColor danger() const { return palette_.danger; }
  QColor dangerSoft() const { return palette_.dangerSoft; }
  int captionSize() const { return scaled(12); }
  int bodySize() const { return scaled(14); }
  int emphasisSize() const { return scaled(18); }
  int sectionSize() const { return scaled(20); }
  int cardTitleSize() const { return scaled(22); }
  int titleSize() const { return scaled(26); }
  int headerSize() const { return scaled(34); }
  int displaySize() const { return scaled(40); }
  int wordmarkSize() const { return scaled(42); }

 signals:
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  int scaled(int pixels) const;

  appearance::AppearanceController& appearance_;
  appearance::Palette palette_;
};

}  // namespace orvantis::ui
