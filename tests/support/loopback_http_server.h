#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests (POSIX): every request gets
// "200 OK" with the same body, then the connection closes. Connections are
// served one after another on the server's own thread.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "tests/support/loopback_socket.h"

namespace orvantis::testing {

class LoopbackHttpServer {
 public:
  // Listening when the constructor returns; listening() tells whether it could.
  explicit LoopbackHttpServer(std::string body);
  ~LoopbackHttpServer();  // stops and joins the thread
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  bool listening() const { return port_ != 0; }
  std::uint16_t port() const { return port_; }
  // Requests answered so far.
  int served() const { return served_.load(); }

 private:
  void Serve();
  void Answer(int connection);

  std::string body_;
  UniqueFd listener_;
  UniqueFd wake_read_;
  UniqueFd wake_write_;
  std::uint16_t port_ = 0;
  std::atomic<int> served_{0};
  std::thread thread_;
};

}  // namespace orvantis::testing
