#pragma once
// The local service exactly where the dev build's program looks for it: the
// state folder holding the CA and keys the build compiled in, and the fixed
// hosts, both read from the build's own settings. The demo data's servers are
// moved to VLESS servers on loopback, one per server with its user id.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/main/account_wiring.h"
#include "tests/app/outside/demo_vless_servers.h"
#include "tests/tools/devservice/devservice_process.h"

namespace orvantis::testing {

class DemoService {
 public:
  // The VLESS servers keep their files in `folder`.
  DemoService(const shell::AccountSetup& build, const std::filesystem::path& folder);

  // Empty when everything runs as the build expects; else what does not.
  std::string problem();
  DevServiceProcess& process() { return *service_; }
  // The user ids of the demo servers by server name.
  const std::map<std::string, std::string>& userIds() const { return servers_.userIds(); }

 private:
  DemoVlessServers servers_;
  std::string expectedSealingKey_;
  std::unique_ptr<DevServiceProcess> service_;
};

}  // namespace orvantis::testing
