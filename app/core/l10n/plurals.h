#pragma once
// A count with its noun in the right form: "1 entry", "3 entries";
// "1 вход", "3 входа", "5 входов", "21 вход". The one place that knows the
// plural rules of both interface languages.

#include <QString>

#include <cstdint>

namespace orvantis::l10n {

struct NounForms {
  const char* one;     // English: 1
  const char* other;   // English: everything else
  const char* ruOne;   // Russian: 1, 21, 31, … but not 11
  const char* ruFew;   // Russian: 2–4, 22–24, … but not 12–14
  const char* ruMany;  // Russian: 0, 5–20, 25–30, …
};

enum class RussianPlural { one, few, many };

RussianPlural russianPlural(std::int64_t count);

// The noun alone, in the form the count asks for.
QString nounFor(std::int64_t count, const NounForms& forms, bool russian);

// "<count> <noun>".
QString counted(std::int64_t count, const NounForms& forms, bool russian);

}  // namespace orvantis::l10n
