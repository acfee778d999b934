#pragma once
// The local service where the dev build looks for it (build_service.h), its
// demo data's servers moved to VLESS servers on loopback, one per server
// with its user id.

#include <filesystem>
#include <map>
#include <string>

#include "tests/app/outside/build_service.h"
#include "tests/app/outside/demo_vless_servers.h"

namespace orvantis::testing {

class DemoService {
 public:
  // The VLESS servers keep their files in `folder`.
  DemoService(const shell::AccountSetup& build, const std::filesystem::path& folder);

  // Empty when everything runs as the build expects; else what does not.
  std::string problem();
  DevServiceProcess& process() { return service_.process(); }
  // The user ids of the demo servers by server name.
  const std::map<std::string, std::string>& userIds() const { return servers_.userIds(); }

 private:
  DemoVlessServers servers_;
  BuildService service_;
};

}  // namespace orvantis::testing
