#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for Windows tests: every request gets
// "200 OK" with the same body, then the connection closes. Connections are
// served one after another on the server's own thread.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/win/winsock_loopback.h"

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
  // The first line of every request answered so far.
  std::vector<std::string> requestLines();

 private:
  void Serve();

  std::string body_;
  UniqueSocket listener_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::string> requestLines_;
  std::thread thread_;
};

}  // namespace orvantis::testing
