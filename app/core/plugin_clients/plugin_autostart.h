#pragma once
// The start entry as the plugin reads and writes it.

#include "app/core/startup/autostart.h"

namespace orvantis::host {
class MethodChannel;
}

namespace orvantis::startup {

class PluginAutostart : public Autostart {
 public:
  // `channel` outlives this.
  explicit PluginAutostart(host::MethodChannel& channel) : channel_(channel) {}

  QCoro::Task<bool> get() override;
  QCoro::Task<bool> set(bool enabled) override;

 private:
  host::MethodChannel& channel_;
};

}  // namespace orvantis::startup
