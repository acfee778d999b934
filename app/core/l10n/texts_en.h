/*
 * Supplies English wording through two overrides: one takes a count with its key, the other a key
 * alone.
 */
#pragma once
// The English texts.

#include "app/core/l10n/texts.h"

namespace orvantis::l10n {

class LEn final : public L {
 public:
  Language language() const override { return Language::english; }
  QString counted(Counted key, std::int64_t count) const override;

 protected:
  const char* raw(Text key) const override;
};

}  // namespace orvantis::l10n
