/*
 * Picks the noun form for a count and joins the two. English only separates 1 from the rest, while
 * Russian goes by the last one or two digits; both ignore the sign.
 */
#include "app/core/l10n/plurals.h"

namespace orvantis::l10n {

RussianPlural russianPlural(std::int64_t count) {
  const std::int64_t n = count < 0 ? -count : count;
  const std::int64_t lastTwo = n % 100;
  const std::int64_t last = n % 10;
  // Must come before the last-digit tests: 111 ends in 11 and takes many, although its last digit
  // alone would give one. 121 ends in 21 and does take one.
  if (lastTwo >= 11 && lastTwo <= 14) return RussianPlural::many;
  if (last == 1) return RussianPlural::one;
  if (last >= 2 && last <= 4) return RussianPlural::few;
  return RussianPlural::many;
}

QString nounFor(std::int64_t count, const NounForms& forms, bool russian) {
  if (!russian) return QString::fromUtf8(count == 1 || count == -1 ? forms.one : forms.other);
  switch (russianPlural(count)) {
    case RussianPlural::one:
      return QString::fromUtf8(forms.ruOne);
    case RussianPlural::few:
      return QString::fromUtf8(forms.ruFew);
    case RussianPlural::many:
      break;
  }
  return QString::fromUtf8(forms.ruMany);
}

QString counted(std::int64_t count, const NounForms& forms, bool russian) {
  return QString::number(count) + QLatin1Char(' ') + nounFor(count, forms, russian);
}

}  // namespace orvantis::l10n
