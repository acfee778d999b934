#pragma once
// One TCP connection to 127.0.0.1:port, kept open between exchanges so a
// question asked every second costs no new connection.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvantis::platform {

class LoopbackConnection {
 public:
  LoopbackConnection() = default;
  ~LoopbackConnection() { Close(); }
  LoopbackConnection(const LoopbackConnection&) = delete;
  LoopbackConnection& operator=(const LoopbackConnection&) = delete;

  // Closes any earlier connection first; false when nothing accepted within `timeout`.
  bool Open(int port, std::chrono::milliseconds timeout);
  bool IsOpen() const { return socket_ != kNone; }
  void Close();
  // All of `data`; false when the connection failed.
  bool Send(std::string_view data);
  // Appends what arrives within `timeout`, at least one byte; false when the
  // peer closed, the connection failed or nothing came in time.
  bool Receive(std::string& into, std::chrono::milliseconds timeout);

 private:
  // A file descriptor, or a Winsock SOCKET.
  static constexpr std::uintptr_t kNone = ~std::uintptr_t{0};
  std::uintptr_t socket_ = kNone;
};

}  // namespace orvantis::platform
