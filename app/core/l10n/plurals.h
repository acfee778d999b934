#pragma once
// Which of Russian's three plural forms a count takes: "1 вход", "3 входа",
// "5 входов", "21 вход", "11 входов".

#include <cstdint>

namespace orvantis::l10n {

enum class RussianPlural { one, few, many };

RussianPlural russianPlural(std::int64_t count);

}  // namespace orvantis::l10n
