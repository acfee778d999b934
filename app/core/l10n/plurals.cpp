/*
 * Drops the sign, then tests the last two digits before the last one: 11 takes many, although 21
 * takes one.
 */
#include "app/core/l10n/plurals.h"

namespace orvantis::l10n {

RussianPlural russianPlural(std::int64_t count) {
  const std::int64_t n = count < 0 ? -count : count;
  const std::int64_t lastTwo = n % 100;
  const std::int64_t last = n % 10;
  if (lastTwo >= 11 && lastTwo <= 14) return RussianPlural::many;
  if (last == 1) return RussianPlural::one;
  if (last >= 2 && last <= 4) return RussianPlural::few;
  return RussianPlural::many;
}

}  // namespace orvantis::l10n
