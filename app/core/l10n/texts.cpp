/*
 * Both tables are built on the first call and live until exit, so returned references stay valid.
 */
#include "app/core/l10n/texts.h"

#include "app/core/l10n/texts_en.h"
#include "app/core/l10n/texts_ru.h"

namespace orvantis::l10n {

const L& L::of(Language language) {
  static const LEn english;
  static const LRu russian;
  if (language == Language::russian) return russian;
  return english;
}

}  // namespace orvantis::l10n
