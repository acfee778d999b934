#pragma once
// The English or the Russian form of a screen text.

#include <QString>

namespace orvantis::l10n {

inline QString words(bool russian, const char* english, const char* russianText) {
  return russian ? QString::fromUtf8(russianText) : QString::fromUtf8(english);
}

}  // namespace orvantis::l10n
