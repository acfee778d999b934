#pragma once
// A VLESS server on the real v2ray (/usr/bin/v2ray), listening on 127.0.0.1
// without TLS and sending what it carries straight on: the far end for tests
// of a client core. POSIX only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/child_process_posix.h"

namespace orvantis::testing {

class LoopbackVlessServer {
 public:
  // The one user the server accepts (encryption "none", no flow) unless
  // another is given.
  static constexpr const char* kUserId = "6f1c3a52-9d0e-4b7a-8c21-0e5f4d3b2a19";

  // Writes its configuration into `folder`, starts v2ray and waits up to
  // 10 s for the listener; ready() tells whether it came up. With
  // `redirectPort` everything it carries goes to 127.0.0.1 on that port,
  // whatever name was asked for, so no name is ever looked up.
  explicit LoopbackVlessServer(const std::filesystem::path& folder, const std::string& userId = kUserId,
                               std::optional<std::uint16_t> redirectPort = std::nullopt);

  bool ready() const { return ready_; }
  std::uint16_t port() const { return port_; }

 private:
  std::uint16_t port_ = 0;
  std::optional<ChildProcess> core_;
  bool ready_ = false;
};

}  // namespace orvantis::testing
