#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "channel/plugin_registrar.h"
#include "plugin/frame/tessel_vless_plugin.h"
#include "plugin/platform/known_folders.h"
#include "plugin/system/native_diagnostics.h"

namespace orvantis {
namespace {

// The registrar wrapper outlives the plugin that uses it: members are
// destroyed in reverse order.
struct RegisteredPlugin {
  RegisteredPlugin(OrvantisRegistrar* handle, PluginServices services)
      : handle(handle), registrar(handle), plugin(registrar, std::move(services)) {}
  ~RegisteredPlugin();

  OrvantisRegistrar* handle;
  Registrar registrar;
  TesselVlessPlugin plugin;
};

// One plugin per registrar handle: a second registration on the same handle
// would open the same channels twice.
std::mutex& HandlesMutex() {
  static std::mutex mutex;
  return mutex;
}
std::set<OrvantisRegistrar*>& RegisteredHandles() {
  static std::set<OrvantisRegistrar*> handles;
  return handles;
}

RegisteredPlugin::~RegisteredPlugin() {
  std::lock_guard lock(HandlesMutex());
  RegisteredHandles().erase(handle);
}

}  // namespace

void ConfigureNativeLogForUser() {
  if (std::optional<std::filesystem::path> base = platform::LocalAppDataFolder()) {
    native_diagnostics::Configure(*base / "orvantis" / "native-diagnostics");
  }
}

void RegisterTesselVlessPlugin(OrvantisRegistrar* registrar, PluginServices services) {
  if (registrar == nullptr || registrar->struct_size < sizeof(OrvantisRegistrar)) return;
  {
    std::lock_guard lock(HandlesMutex());
    if (!RegisteredHandles().insert(registrar).second) return;
  }
  if (services.engine->RemoveLeftoverSystemProxy()) {
    native_diagnostics::Emit("TesselVless", "operation", "raw_suppressed");
  }
  auto registered = std::make_unique<RegisteredPlugin>(registrar, std::move(services));
  Registrar& owner = registered->registrar;
  owner.Own(std::move(registered));
}

}  // namespace orvantis
