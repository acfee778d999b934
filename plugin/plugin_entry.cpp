// The plugin library's one export: registers the plugin on the host's registrar.

#include "channel/plugin_registrar.h"
#include "plugin/engine/v2ray_manager.h"
#include "plugin/frame/plugin_export.h"
#include "plugin/frame/tessel_vless_plugin.h"
#include "plugin/frame/unavailable_services.h"

extern "C" ORVANTIS_PLUGIN_EXPORT void TesselVlessPluginRegisterWithRegistrar(
    OrvantisRegistrar* registrar) {
  orvantis::ConfigureNativeLogForUser();
  orvantis::PluginServices services = orvantis::MakeUnavailableServices();
  services.engine = orvantis::engine::V2rayManager::GetInstance();
  orvantis::RegisterTesselVlessPlugin(registrar, std::move(services));
}
