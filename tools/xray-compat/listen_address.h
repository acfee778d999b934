#pragma once
// An xray listen address, "127.0.0.1:10085" or "[::1]:10085".

#include <string>

namespace orvantis::xray_compat {

struct ListenAddress {
  std::string host;  // without brackets
  int port = 0;
};

// Throws UntranslatableConfig naming `member` when `listen` is not HOST:PORT
// with a port in 1–65535.
ListenAddress ParseListen(const std::string& listen, const std::string& member);

}  // namespace orvantis::xray_compat
