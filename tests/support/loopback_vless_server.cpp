#include "tests/support/loopback_vless_server.h"

#include <chrono>
#include <fstream>

#include "tests/support/loopback_socket.h"

namespace orvantis::testing {

LoopbackVlessServer::LoopbackVlessServer(const std::filesystem::path& folder, const std::string& userId,
                                         std::optional<std::uint16_t> redirectPort)
    : port_(FreeLoopbackPort()) {
  const std::string freedom = redirectPort ? R"({"protocol": "freedom", "settings": {"redirect": "127.0.0.1:)" +
                                                 std::to_string(*redirectPort) + "\"}}"
                                           : R"({"protocol": "freedom"})";
  const std::filesystem::path config = folder / "vless-server.json";
  std::ofstream(config) << R"({
  "log": {"loglevel": "warning"},
  "inbounds": [{
    "listen": "127.0.0.1", "port": )"
                        << port_ << R"(, "protocol": "vless",
    "settings": {"clients": [{"id": ")"
                        << userId << R"("}], "decryption": "none"}
  }],
  "outbounds": [)" << freedom
                        << R"(]
}
)";
  core_.emplace(std::vector<std::string>{"/usr/bin/v2ray", "-config", config.string()});
  ready_ = core_->started() && WaitForLoopbackListener(port_, std::chrono::seconds(10));
}

}  // namespace orvantis::testing
