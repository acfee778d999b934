// The plugin library's one export: registers the plugin on the host's registrar.

#include "channel/plugin_registrar.h"
#include "plugin/engine/v2ray_manager.h"
#include "plugin/frame/plugin_export.h"
#include "plugin/frame/tessel_vless_plugin.h"
#include "plugin/system/firewall_kill_switch.h"
#include "plugin/system/native_program_catalogue.h"
#include "plugin/system/native_system_integration.h"

// Hands the host's registrar one bundle of services: the engine from V2rayManager::GetInstance,
// the other three from factory functions. The native log is configured before these services are
// obtained. C linkage keeps the exported name free of C++ mangling.
extern "C" ORVANTIS_PLUGIN_EXPORT void TesselVlessPluginRegisterWithRegistrar(
    OrvantisRegistrar* registrar) {
  orvantis::ConfigureNativeLogForUser();
  orvantis::RegisterTesselVlessPlugin(
      registrar,
      orvantis::PluginServices{orvantis::engine::V2rayManager::GetInstance(), orvantis::MakeFirewallKillSwitch(),
                               orvantis::MakeNativeSystemIntegration(), orvantis::MakeNativeProgramCatalogue()});
}
