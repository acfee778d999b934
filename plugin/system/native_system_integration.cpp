#include "plugin/system/native_system_integration.h"

#include <utility>

#include "plugin/platform/autostart.h"
#include "plugin/platform/elevation.h"
#include "plugin/platform/secret_store.h"

namespace orvantis {
namespace {

class NativeSystemIntegration final : public SystemIntegration {
 public:
  bool AutostartGet() override { return system::ReadAutostart(); }
  bool AutostartSet(bool enabled) override { return system::WriteAutostart(enabled); }
  bool IsElevated() override { return system::IsProcessElevated(); }
  bool RestartElevated(std::function<void()> beforeExit) override {
    return system::RestartElevated(std::move(beforeExit));
  }
  SecretReadResult SecretRead(const std::string& key) override { return system::ReadSecret(key); }
  bool SecretWrite(const std::string& key, const std::string& value) override {
    return system::WriteSecret(key, value);
  }
  bool SecretDelete(const std::string& key) override { return system::DeleteSecret(key); }
};

}  // namespace

std::shared_ptr<SystemIntegration> MakeNativeSystemIntegration() { return std::make_shared<NativeSystemIntegration>(); }

}  // namespace orvantis
