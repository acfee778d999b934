/*
 * Finds the processes listening on a port in two passes over /proc: the TCP table gives the inodes
 * of the listening sockets, then the fd links of the running processes are matched against those
 * inodes. A separate query climbs from a process to its parents until it meets this one. Both
 * answers are put together from reads at different moments, and entries that can't be read are
 * passed over in silence.
 */
#include "tests/app/outside/port_listeners.h"

#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace orvantis::testing {
namespace {

// The table's state column is hexadecimal text; 0A is TCP_LISTEN.
constexpr char kListening[] = "0A";

// Names come back as "socket:[inode]", the form the fd links have, so the caller can compare them
// directly.
std::set<std::string> listeningSockets(std::uint16_t port) {
  std::set<std::string> sockets;
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    const std::size_t colon = local.find(':');
    unsigned localPort = 0;
    if (colon == std::string::npos || state != kListening) continue;
    // The port is hexadecimal too: in 0100007F:1F90 the digits after the colon give 8080.
    std::from_chars(local.data() + colon + 1, local.data() + local.size(), localPort, 16);
    if (localPort == port) sockets.insert("socket:[" + inode + "]");
  }
  return sockets;
}

std::optional<pid_t> parentOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // "pid (name) state ppid ...": the name may hold spaces and parentheses.
  const std::size_t end = text.rfind(')');
  // A process that has already gone gives empty text, so it ends here.
  if (end == std::string::npos) return std::nullopt;
  std::istringstream rest(text.substr(end + 1));
  std::string state;
  pid_t parent = 0;
  if (!(rest >> state >> parent)) return std::nullopt;
  return parent;
}

}  // namespace

std::set<pid_t> listenersOn(std::uint16_t port) {
  const std::set<std::string> sockets = listeningSockets(port);
  std::set<pid_t> holders;
  if (sockets.empty()) return holders;
  std::error_code error;
  for (std::filesystem::directory_iterator process("/proc", error), end; !error && process != end;
       process.increment(error)) {
    const std::string name = process->path().filename().string();
    pid_t pid = 0;
    const auto [last, problem] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // The whole name must be a number, which drops entries such as "self".
    if (problem != std::errc() || last != name.data() + name.size()) continue;
    std::error_code unreadable;
    for (std::filesystem::directory_iterator fd(process->path() / "fd", unreadable), none; !unreadable && fd != none;
         fd.increment(unreadable)) {
      std::error_code gone;
      if (sockets.contains(std::filesystem::read_symlink(fd->path(), gone).string())) holders.insert(pid);
    }
  }
  return holders;
}

bool startedHere(pid_t pid) {
  const pid_t self = getpid();
  // The climb starts at pid itself and ends at pid 1 or at an unreadable parent.
  for (std::optional<pid_t> at = pid; at && *at > 1; at = parentOf(*at)) {
    if (*at == self) return true;
  }
  return false;
}

}  // namespace orvantis::testing
