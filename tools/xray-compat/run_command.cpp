#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "tools/xray-compat/commands.h"
#include "tools/xray-compat/config_translation.h"
#include "tools/xray-compat/core_supervisor.h"
#include "tools/xray-compat/metrics_plan.h"
#include "tools/xray-compat/metrics_server.h"
#include "tools/xray-compat/v2ray_paths.h"

namespace orvantis::xray_compat {
namespace {

// xray looks for geoip.dat and geosite.dat in XRAY_LOCATION_ASSET, else next
// to its own program; v2ray is pointed at the same folder unless told otherwise.
void PointAssetsWhereXrayWould() {
  if (std::getenv("V2RAY_LOCATION_ASSET") != nullptr) return;
  const char* xray_assets = std::getenv("XRAY_LOCATION_ASSET");
  std::error_code error;
  const std::string folder = xray_assets != nullptr
                                 ? std::string(xray_assets)
                                 : std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
  setenv("V2RAY_LOCATION_ASSET", folder.c_str(), 1);
}

}  // namespace

int RunConfigCommand(const RunConfig& command) {
  HoldCoreSignals();
  std::ifstream file(command.path, std::ios::binary);
  if (!file) {
    std::cerr << "xray: cannot read the configuration " << command.path << "\n";
    return 1;
  }
  std::string translated;
  std::optional<MetricsPlan> metrics;
  try {
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    nlohmann::ordered_json config = nlohmann::ordered_json::parse(text);
    metrics = ReadMetricsPlan(config);
    translated = TranslateConfig(std::move(config)).dump(2);
  } catch (const std::exception& error) {
    // A parse error, a member of the wrong type, or a feature v2ray lacks.
    std::cerr << "xray: cannot use the configuration " << command.path << ": " << error.what() << "\n";
    return 1;
  }
  PointAssetsWhereXrayWould();

  // Bound before the core starts, so its port is taken as xray's would be;
  // served only after the fork, so no thread of it is running across one.
  std::unique_ptr<MetricsServer> server = metrics ? MetricsServer::Listen(*metrics) : nullptr;
  if (metrics && !server) return 1;
  const CoreEnd end = SuperviseCore({kV2rayPath, "-config", "stdin:"}, translated, [&server] {
    if (server) server->Serve();
  });
  server.reset();
  EndLikeCore(end);
}

}  // namespace orvantis::xray_compat
