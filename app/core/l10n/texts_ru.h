/*
 * Declares the Russian wording, where a counted phrase picks its noun form from the number, unlike
 * fixed texts.
 */
#pragma once
// The Russian texts.

#include "app/core/l10n/texts.h"

namespace orvantis::l10n {

class LRu final : public L {
 public:
  Language language() const override { return Language::russian; }
  QString counted(Counted key, std::int64_t count) const override;

 protected:
  const char* raw(Text key) const override;
};

}  // namespace orvantis::l10n
