/*
 * Turns each server entry of the JSON data into a running server, its user id and a service
 * argument, all in one pass. The port in the argument comes from the server just created.
 */
#include "tests/app/outside/demo_vless_servers.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace orvantis::testing {

DemoVlessServers::DemoVlessServers(const std::filesystem::path& dataFile, const std::filesystem::path& folder) {
  std::ifstream data(dataFile);
  // With exceptions off, a missing or malformed file gives a discarded value; returning then
  // leaves no servers, which ready() reports as false.
  const auto demo = nlohmann::json::parse(data, nullptr, false);
  if (demo.is_discarded()) return;
  for (const auto& server : demo.value("servers", nlohmann::json::array())) {
    const std::string name = server.value("name", "");
    const std::string id = server.value("id", "");
    std::filesystem::create_directories(folder / name);
    servers_.push_back(std::make_unique<LoopbackVlessServer>(folder / name, id));
    userIds_[name] = id;
    arguments_ << QStringLiteral("--server")
               << QString::fromStdString(name + "=" + std::to_string(servers_.back()->port()));
  }
}

bool DemoVlessServers::ready() const {
  // all_of is true for an empty range, hence the separate check.
  return !servers_.empty() && std::all_of(servers_.begin(), servers_.end(), [](const auto& s) { return s->ready(); });
}

}  // namespace orvantis::testing
