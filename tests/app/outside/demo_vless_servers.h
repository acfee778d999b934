#pragma once
// The demo data's servers made real: one VLESS server on loopback per server
// of the data file, accepting that server's user id, and the service's
// arguments that move the demo servers' share links to them.

#include <QStringList>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/loopback_vless_server.h"

namespace orvantis::testing {

class DemoVlessServers {
 public:
  // Reads the servers of `dataFile`; each VLESS server keeps its files in a folder of its name under `folder`.
  DemoVlessServers(const std::filesystem::path& dataFile, const std::filesystem::path& folder);

  // True when the data file named servers and every one of them listens.
  bool ready() const;
  // `--server NAME=PORT` for each of them.
  QStringList serviceArguments() const { return arguments_; }
  // The user id of each server, by server name.
  const std::map<std::string, std::string>& userIds() const { return userIds_; }

 private:
  std::vector<std::unique_ptr<LoopbackVlessServer>> servers_;
  QStringList arguments_;
  std::map<std::string, std::string> userIds_;
};

}  // namespace orvantis::testing
