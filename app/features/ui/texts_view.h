#pragma once
// The text table as the QML singleton `L`: one property per text, named as
// in `l10n::Text` (`L.signIn`), in the interface language. A language switch
// rewrites every property at once, so every binding follows without a
// restart.

#include <QtQml/qqmlregistration.h>
#include <QQmlPropertyMap>

namespace orvantis::l10n {
class LocaleController;
}

class QQmlEngine;
class QJSEngine;

namespace orvantis::ui {

class TextsView : public QQmlPropertyMap {
  Q_OBJECT
  QML_NAMED_ELEMENT(L)
  QML_SINGLETON

 public:
  // The program's texts; become the ones QML engines get until they end.
  // `locale` outlives the view.
  explicit TextsView(const l10n::LocaleController& locale, QObject* parent = nullptr);
  ~TextsView() override;

  static TextsView* create(QQmlEngine*, QJSEngine*);

 private:
  void refresh();

  const l10n::LocaleController& locale_;
};

}  // namespace orvantis::ui
