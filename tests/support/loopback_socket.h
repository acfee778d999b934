#pragma once
// TCP on 127.0.0.1 for tests (POSIX): an owned descriptor, free ports,
// connecting, and blocking reads and writes with a time-out.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvantis::testing {

// A socket descriptor closed with the object.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  ~UniqueFd();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// A port on 127.0.0.1 that was free a moment ago: bound with port 0, then released.
std::uint16_t FreeLoopbackPort();

// A connection to 127.0.0.1:port whose reads time out after `io_timeout`;
// invalid when nothing accepts.
UniqueFd ConnectLoopback(std::uint16_t port,
                         std::chrono::milliseconds io_timeout = std::chrono::seconds(10));

// Tries to connect until something accepts on 127.0.0.1:port or `timeout` passes.
bool WaitForLoopbackListener(std::uint16_t port, std::chrono::milliseconds timeout);

bool SendAll(int fd, std::string_view data);

// Exactly `size` bytes; empty when the peer closes or the read times out first.
std::optional<std::string> ReadExactly(int fd, std::size_t size);

// Everything until the peer closes (or a read times out).
std::string ReadUntilClosed(int fd);

}  // namespace orvantis::testing
