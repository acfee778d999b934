/*
 * Publishes the keys of the l10n::Text enum as QML properties holding their texts in the current
 * language. The constructor registers the view in a file-wide pointer, from which create() serves
 * QML, and refresh() fills the properties at the start and after each locale change.
 */
#include "app/features/ui/texts_view.h"

#include <QJSEngine>
#include <QMetaEnum>

#include "app/core/l10n/locale_controller.h"

namespace orvantis::ui {
namespace {

TextsView* current = nullptr;

}  // namespace

TextsView::TextsView(const l10n::LocaleController& locale, QObject* parent)
    : QQmlPropertyMap(this, parent), locale_(locale) {
  current = this;
  connect(&locale_, &l10n::LocaleController::changed, this, &TextsView::refresh);
  refresh();
}

TextsView::~TextsView() {
  // A later view may have taken the place already, and its registration must survive this one's
  // end.
  if (current == this) current = nullptr;
}

TextsView* TextsView::create(QQmlEngine*, QJSEngine*) {
  // Without this the QML engine would take the singleton as its own and delete an object the
  // program still holds.
  if (current != nullptr) QJSEngine::setObjectOwnership(current, QJSEngine::CppOwnership);
  return current;
}

void TextsView::refresh() {
  const l10n::L& l = locale_.texts();
  const QMetaEnum keys = QMetaEnum::fromType<l10n::Text>();
  QVariantHash texts;
  // The names come from the enum's meta-object, so a text added to the enum appears in QML without
  // a change here.
  for (int i = 0; i < keys.keyCount(); ++i) {
    texts.insert(QString::fromLatin1(keys.key(i)), l.text(static_cast<l10n::Text>(keys.value(i))));
  }
  insert(texts);
}

}  // namespace orvantis::ui
