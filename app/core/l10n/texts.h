#pragma once
// The program's text table: every text a person reads, in the interface
// language. `LEn` and `LRu` are its two implementations; screens get the one
// in use from `LocaleController::texts()` and never pick a language
// themselves.

#include <QString>

#include <cstdint>

#include "app/core/l10n/text.h"

namespace orvantis::l10n {

enum class Language { english, russian };

class L {
 public:
  virtual ~L() = default;

  virtual Language language() const = 0;

  QString text(Text key) const { return QString::fromUtf8(raw(key)); }
  // The text of a count, the count's plural form included.
  virtual QString counted(Counted key, std::int64_t count) const = 0;

  static const L& of(Language language);

 protected:
  // UTF-8; every key has a text, which the compiler checks through the
  // switch over `Text` in each implementation.
  virtual const char* raw(Text key) const = 0;
};

}  // namespace orvantis::l10n
