#pragma once
// The person's switch for automatic server choice: with it on, a connect
// first probes a few servers and picks the first that answers, and a full
// measurement picks the fastest server that does not often go silent.

#include "app/core/recovery/stored_switch.h"

namespace orvantis {
class ProviderScope;
}

namespace orvantis::recovery {

class AutoServerController : public StoredSwitch {
  Q_OBJECT

 public:
  static inline const QString kPreferenceKey = QStringLiteral("orvantis.autoServer");

  explicit AutoServerController(PreferencesStore& preferences);
  explicit AutoServerController(ProviderScope& scope);
};

}  // namespace orvantis::recovery
