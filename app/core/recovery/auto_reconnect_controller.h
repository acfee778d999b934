#pragma once
// The person's switch for automatic reconnection: with it on, a tunnel that
// drops or goes silent is switched to another server without their help.

#include "app/core/recovery/stored_switch.h"

namespace orvantis {
class ProviderScope;
}

namespace orvantis::recovery {

class AutoReconnectController : public StoredSwitch {
  Q_OBJECT

 public:
  static inline const QString kPreferenceKey = QStringLiteral("orvantis.autoReconnect");

  explicit AutoReconnectController(PreferencesStore& preferences);
  explicit AutoReconnectController(ProviderScope& scope);
};

}  // namespace orvantis::recovery
