/*
 * Answers HTTP requests with one fixed body from a single thread. The constructor binds a free
 * port and starts Serve, which accepts a client, reads its request head, records the first line
 * under the mutex and replies. The destructor raises the stop flag, closes the listener and joins.
 */
#include "tests/support/win/loopback_http_server.h"

namespace orvantis::testing {

LoopbackHttpServer::LoopbackHttpServer(std::string body)
    : body_(std::move(body)), listener_(ListenLoopback(0)) {
  if (!listener_.valid()) return;
  port_ = BoundPort(listener_.get());
  thread_ = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // Set before the close, so the loop finds the flag raised once accept fails.
  stopping_ = true;
  // Closing the listener wakes the blocked accept.
  listener_ = UniqueSocket();
  if (thread_.joinable()) thread_.join();
}

std::vector<std::string> LoopbackHttpServer::requestLines() {
  std::lock_guard lock(mutex_);
  return requestLines_;
}

void LoopbackHttpServer::Serve() {
  const SOCKET listener = listener_.get();
  while (!stopping_) {
    UniqueSocket client(accept(listener, nullptr, nullptr));
    if (!client.valid()) continue;
    // In milliseconds: a client silent for 10 s is dropped unrecorded.
    const DWORD timeout = 10000;
    setsockopt(client.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    const std::optional<std::string> head = ReadThrough(client.get(), "\r\n\r\n");
    if (!head) continue;
    {
      std::lock_guard lock(mutex_);
      requestLines_.push_back(head->substr(0, head->find("\r\n")));
    }
    SendAll(client.get(), "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                              std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
    shutdown(client.get(), SD_SEND);
  }
}

}  // namespace orvantis::testing
