/*
 * Builds a small internet in a second network namespace and answers for it from one thread of the
 * test process. The constructor refuses the machine's own namespace, lays the veth pair, addresses
 * and routes, opens the service sockets inside the new namespace, starts v2ray there and starts
 * the serving thread last. Web and echo replies carry the sender's address, which shows the path a
 * request took. The client functions at the end run in the caller's namespace and report failure
 * as an empty optional. The thread and the test share the list of resolver peers under a mutex.
 */
#include "tests/plugin/tunnel/test_internet.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "tests/plugin/tunnel/dns_message.h"
#include "tests/plugin/tunnel/network_state.h"
#include "tests/support/loopback_vless_server.h"

namespace orvantis::testing {
namespace {

using namespace std::chrono_literals;

constexpr char kIp[] = "/usr/sbin/ip";
constexpr char kNsenter[] = "/usr/bin/nsenter";

// Two paths name the same namespace when their inodes match. Zero means the path could not be
// read, for example because the process has gone.
ino_t NamespaceOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// An address of either family with its port, for bind and connect.
struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t size = 0;
  int family = AF_UNSPEC;
};

// Takes numeric addresses, not host names: IPv4 is tried first, then IPv6, and other text gives
// none. The size is that of the family's own structure, as bind and connect expect, not that of
// the whole storage.
std::optional<SocketAddress> AddressOf(const std::string& text, std::uint16_t port) {
  SocketAddress result;
  if (auto* v4 = reinterpret_cast<sockaddr_in*>(&result.storage);
      inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    result.size = sizeof(sockaddr_in);
    result.family = AF_INET;
    return result;
  }
  if (auto* v6 = reinterpret_cast<sockaddr_in6*>(&result.storage);
      inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    result.size = sizeof(sockaddr_in6);
    result.family = AF_INET6;
    return result;
  }
  return std::nullopt;
}

std::string TextOf(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
  } else if (address.ss_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
  }
  return text;
}

// Gives an invalid descriptor when the address does not parse, or when bind or listen fails, so
// callers need a single check. The address must exist in the namespace the calling thread is in at
// that moment.
UniqueFd Bound(const std::string& address, std::uint16_t port, int type) {
  const std::optional<SocketAddress> where = AddressOf(address, port);
  if (!where) return UniqueFd();
  UniqueFd s(socket(where->family, type | SOCK_CLOEXEC, 0));
  const int on = 1;
  setsockopt(s.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (where->family == AF_INET6) setsockopt(s.get(), IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
  if (bind(s.get(), reinterpret_cast<const sockaddr*>(&where->storage), where->size) != 0) return UniqueFd();
  // Datagram sockets are ready once bound; listen applies to the stream ones.
  if (type == SOCK_STREAM && listen(s.get(), 16) != 0) return UniqueFd();
  return s;
}

// A command that yields no result counts as failed, just like one with a non-zero exit code.
bool Succeeds(const std::vector<std::string>& command) {
  const std::optional<FinishedRun> run = RunToCompletion(command, 10s);
  return run && run->exit_code == 0;
}

// A TCP connection to address:port, or invalid; reads and writes time out after two seconds.
UniqueFd Connect(const std::string& address, std::uint16_t port, std::chrono::milliseconds timeout) {
  const std::optional<SocketAddress> where = AddressOf(address, port);
  if (!where) return UniqueFd();
  // Non-blocking for the connect alone, so that the poll below bounds the wait by the caller's
  // timeout instead of the kernel's much longer one.
  UniqueFd s(socket(where->family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (connect(s.get(), reinterpret_cast<const sockaddr*>(&where->storage), where->size) != 0 && errno != EINPROGRESS) {
    return UniqueFd();
  }
  pollfd ready{.fd = s.get(), .events = POLLOUT, .revents = 0};
  int error = 0;
  socklen_t size = sizeof error;
  // A socket also polls as ready when its connection was refused, so readiness proves nothing by
  // itself; SO_ERROR tells success from failure.
  if (poll(&ready, 1, static_cast<int>(timeout.count())) != 1 ||
      getsockopt(s.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
    return UniqueFd();
  }
  // Blocking again, because the two timeouts below have no effect on a non-blocking socket, whose
  // recv would return at once with nothing.
  fcntl(s.get(), F_SETFL, fcntl(s.get(), F_GETFL) & ~O_NONBLOCK);
  const timeval io{.tv_sec = 2, .tv_usec = 0};
  setsockopt(s.get(), SOL_SOCKET, SO_RCVTIMEO, &io, sizeof io);
  setsockopt(s.get(), SOL_SOCKET, SO_SNDTIMEO, &io, sizeof io);
  return s;
}

// Runs `open` with the calling thread inside the namespace at `path`; the
// sockets it makes stay there.
bool InNamespace(const std::string& path, const std::function<bool()>& open) {
  // setns moves the calling thread alone, so the way back is taken from thread-self; /proc/self
  // would name the main thread's namespace, which may be another one.
  UniqueFd own(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC));
  UniqueFd other(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!own.valid() || !other.valid() || setns(other.get(), CLONE_NEWNET) != 0) return false;
  const bool opened = open();
  // The return is attempted whether or not the callback succeeded. Failing to get back counts as
  // failure even when the sockets opened, since later work on this thread would happen in the
  // wrong namespace.
  return setns(own.get(), CLONE_NEWNET) == 0 && opened;
}

}  // namespace

// Each early return leaves problem_ set and no thread running. The caller has to look at problem()
// before using the services.
TestInternet::TestInternet(const std::filesystem::path& folder) {
  if (InMachinesOwnNamespace()) {
    problem_ = "refusing to change the machine's own network: run in a namespace of the test's own";
    return;
  }
  if (pipe2(stopPipe_, O_CLOEXEC) != 0) {
    problem_ = "no pipe";
    return;
  }
  if (!Configure(folder)) return;
  // Started last, because Serve reads the descriptors that Configure opens and takes no lock for
  // them.
  server_ = std::thread([this] { Serve(); });
}

TestInternet::~TestInternet() {
  // Not joinable when the constructor gave up early; there is then nobody to wake.
  if (server_.joinable()) {
    // Serve polls without a timeout, so this byte is what ends it. The join must follow before the
    // pipe is closed and the sockets are destroyed, as the thread still uses them until it
    // returns.
    [[maybe_unused]] const ssize_t written = write(stopPipe_[1], "x", 1);
    server_.join();
  }
  for (int fd : stopPipe_) {
    if (fd >= 0) close(fd);
  }
  // The holder takes the namespace, its veth end and addresses with it; the
  // client's end of the pair goes with its peer.
}

bool TestInternet::Configure(const std::filesystem::path& folder) {
  // unshare replaces itself with sleep in the same process, so the holder's pid stays valid as the
  // name of the namespace. The sleep bounds its life to an hour.
  holder_.emplace(std::vector<std::string>{"/usr/bin/unshare", "-n", "/bin/sleep", "3600"});
  const std::string own = "/proc/self/ns/net";
  const std::string ns = "/proc/" + std::to_string(holder_->pid()) + "/ns/net";
  // Right after the start the process is still in the test's namespace, because unshare has not
  // acted yet. Waiting for a readable inode is therefore not enough: it must also differ from our
  // own, or the steps below would configure the wrong side.
  if (!holder_->started() || !WaitUntil(
                                 [&] {
                                   const ino_t inode = NamespaceOf(ns);
                                   return inode != 0 && inode != NamespaceOf(own);
                                 },
                                 5s)) {
    problem_ = "the internet's namespace did not come up";
    return false;
  }
  const std::string pid = std::to_string(holder_->pid());
  // Only the network namespace is entered, so the ip program and the file system remain those of
  // the test.
  auto inside = [&](std::vector<std::string> command) {
    command.insert(command.begin(), {kNsenter, "--net=" + ns, kIp});
    return command;
  };
  auto here = [&](std::vector<std::string> command) {
    command.insert(command.begin(), kIp);
    return command;
  };
  // The order matters: the veth pair must exist before its ends get addresses, and the default
  // routes come last because their gateways are reached over c0. The service addresses sit on the
  // far loopback, so the client has no direct route to them and goes through 192.0.2.1. With nodad
  // an IPv6 address is usable at once instead of after duplicate address detection.
  const std::vector<std::vector<std::string>> steps = {
      here({"link", "set", "lo", "up"}),
      here({"link", "add", "c0", "type", "veth", "peer", "name", "i0", "netns", pid}),
      inside({"link", "set", "lo", "up"}),
      inside({"addr", "add", "192.0.2.1/24", "dev", "i0"}),
      inside({"-6", "addr", "add", "2001:db8:1::1/64", "dev", "i0", "nodad"}),
      inside({"link", "set", "i0", "up"}),
      inside({"addr", "add", std::string(kServerAddress) + "/32", "dev", "lo"}),
      inside({"addr", "add", std::string(kResolverAddress) + "/32", "dev", "lo"}),
      inside({"addr", "add", std::string(kSiteAddress) + "/32", "dev", "lo"}),
      inside({"addr", "add", std::string(kEchoAddress) + "/32", "dev", "lo"}),
      inside({"addr", "add", std::string(kBypassedSiteAddress) + "/32", "dev", "lo"}),
      inside({"-6", "addr", "add", std::string(kSiteIpv6Address) + "/128", "dev", "lo"}),
      here({"addr", "add", std::string(kClientAddress) + "/24", "dev", "c0"}),
      here({"-6", "addr", "add", "2001:db8:1::2/64", "dev", "c0", "nodad"}),
      // No link-local address: the kernel would add its route some time
      // after the link comes up, in the middle of a test's before and after.
      here({"link", "set", "c0", "addrgenmode", "none"}),
      here({"link", "set", "c0", "up"}),
      here({"route", "add", "default", "via", "192.0.2.1"}),
      here({"-6", "route", "add", "default", "via", "2001:db8:1::1"}),
  };
  for (const std::vector<std::string>& step : steps) {
    if (!Succeeds(step)) {
      problem_ = "failed: " + step[step.size() > 4 ? 3 : 1] + " " + step.back();
      return false;
    }
  }
  // A socket belongs to the namespace it was created in, so the serving thread can use these later
  // without entering that namespace itself.
  if (!InNamespace(ns, [this] { return OpenServices(); })) {
    problem_ = "the internet's services could not listen";
    return false;
  }

  // The internet has one resolver: whichever one a client's DNS names (the
  // product's are public ones), the VLESS server hands the query to it, so
  // nothing is ever sent on to a public address.
  const std::filesystem::path config = folder / "internet-vless-server.json";
  std::ofstream(config) << R"({
  "log": {"loglevel": "warning"},
  "dns": {"servers": [")"
                        << kResolverAddress << R"("]},
  "inbounds": [{
    "listen": ")" << kServerAddress
                        << R"(", "port": )" << kServerPort << R"(, "protocol": "vless",
    "settings": {"clients": [{"id": ")"
                        << LoopbackVlessServer::kUserId << R"("}], "decryption": "none"}
  }],
  "outbounds": [{"protocol": "freedom", "sendThrough": ")"
                        << kServerAddress << R"(",
                 "settings": {"domainStrategy": "UseIP"}},
                {"tag": "resolver", "protocol": "freedom", "sendThrough": ")"
                        << kServerAddress << R"(",
                 "settings": {"redirect": ")"
                        << kResolverAddress << R"(:53"}}],
  "routing": {"rules": [{"type": "field", "port": 53, "outboundTag": "resolver"}]}
}
)";
  vless_.emplace(std::vector<std::string>{kNsenter, "--net=" + ns, "/usr/bin/v2ray", "-config", config.string()});
  // Probed from the client's side, so success shows that the link and the route work as well as
  // the server.
  if (!vless_->started() || !WaitUntil([] { return Connect(kServerAddress, kServerPort, 200ms).valid(); }, 10s)) {
    problem_ = "the VLESS server did not listen";
    return false;
  }
  return true;
}

// Has to run inside the internet's namespace, where these addresses exist; Configure calls it
// through InNamespace. The first web site that cannot be bound ends the attempt.
bool TestInternet::OpenServices() {
  for (const char* site : {kSiteAddress, kBypassedSiteAddress, kSiteIpv6Address}) {
    webListeners_.push_back(Bound(site, 80, SOCK_STREAM));
    if (!webListeners_.back().valid()) return false;
  }
  echo_ = Bound(kEchoAddress, kEchoPort, SOCK_DGRAM);
  resolver_ = Bound(kResolverAddress, 53, SOCK_DGRAM);
  return echo_.valid() && resolver_.valid();
}

void TestInternet::Serve() {
  // The positions are fixed: 0 is the stop pipe, 1 the echo, 2 the resolver, and the web listeners
  // follow from 3. The descriptors are copied here, so the sockets must not be replaced while the
  // thread runs.
  std::vector<pollfd> watched{{.fd = stopPipe_[0], .events = POLLIN, .revents = 0},
                              {.fd = echo_.get(), .events = POLLIN, .revents = 0},
                              {.fd = resolver_.get(), .events = POLLIN, .revents = 0}};
  for (const UniqueFd& listener : webListeners_)
    watched.push_back({.fd = listener.get(), .events = POLLIN, .revents = 0});
  while (poll(watched.data(), watched.size(), -1) >= 0) {
    // Looked at before the services, so a stop is obeyed even when requests are waiting.
    if (watched[0].revents != 0) return;
    if (watched[1].revents != 0) AnswerDatagram(echo_.get(), false);
    if (watched[2].revents != 0) AnswerDatagram(resolver_.get(), true);
    for (std::size_t i = 3; i < watched.size(); ++i) {
      if (watched[i].revents != 0) AnswerWeb(watched[i].fd);
    }
  }
}

void TestInternet::AnswerWeb(int listener) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  UniqueFd connection(accept4(listener, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC));
  if (!connection.valid()) return;
  // Connections are answered one after another on the serving thread. Without this limit, a client
  // that connects and stays silent would hold up every other service and the destructor's join.
  const timeval io{.tv_sec = 2, .tv_usec = 0};
  setsockopt(connection.get(), SOL_SOCKET, SO_RCVTIMEO, &io, sizeof io);
  std::string request;
  char buffer[1024];
  // The blank line that ends the headers may arrive split over two reads, so the search covers all
  // that was gathered, not just the latest piece.
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t got = recv(connection.get(), buffer, sizeof buffer, 0);
    if (got <= 0) return;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  const std::string body = TextOf(peer);
  const std::string response =
      "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  // MSG_NOSIGNAL turns a client that has already hung up into an ordinary error; otherwise SIGPIPE
  // could end the whole test process.
  send(connection.get(), response.data(), response.size(), MSG_NOSIGNAL);
}

// Serves both datagram sockets. The echo does not send the payload back: its reply is the sender's
// address, so "ping" sent through the VLESS server returns 203.0.113.2.
void TestInternet::AnswerDatagram(int socket, bool resolver) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  char buffer[1500];
  const ssize_t got = recvfrom(socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer), &size);
  if (got <= 0) return;
  const std::string message(buffer, static_cast<std::size_t>(got));
  std::string reply = TextOf(peer);
  if (resolver) {
    {
      // Recorded before the query is parsed and before the reply goes out. Unreadable queries are
      // thus counted too, and a test that has received its answer will find its own entry in the
      // list.
      std::lock_guard lock(peersMutex_);
      resolverPeers_.push_back(reply);
    }
    const std::optional<std::string> name = DnsQuestion(message);
    // No reply is sent to a query that cannot be read; the asker runs into its own timeout.
    if (!name) return;
    reply = DnsAnswer(message, *name == kSiteName ? kSiteAddress : "");
  }
  sendto(socket, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&peer), size);
}

// Returns a copy made under the lock, so the caller can walk it while the serving thread goes on
// adding entries.
std::vector<std::string> TestInternet::ResolverPeers() {
  std::lock_guard lock(peersMutex_);
  return resolverPeers_;
}

std::optional<std::string> FetchPage(const std::string& address, const std::string& host) {
  UniqueFd connection = Connect(address, 80, 3s);
  if (!connection.valid()) return std::nullopt;
  const std::string request = "GET / HTTP/1.0\r\nHost: " + host + "\r\n\r\n";
  // A partial send counts as failure; the rest is not retried.
  if (send(connection.get(), request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    return std::nullopt;
  }
  // Read up to the announced length: a proxy may pass the server's close on late.
  std::string response;
  char buffer[1024];
  for (ssize_t got; (got = recv(connection.get(), buffer, sizeof buffer, 0)) > 0;) {
    response.append(buffer, static_cast<std::size_t>(got));
    const std::size_t bodyAt = response.find("\r\n\r\n");
    const std::size_t lengthAt = response.find("Content-Length: ");
    // Until the end of the headers has arrived, the length may be cut short, so nothing is parsed
    // before then.
    if (bodyAt == std::string::npos || lengthAt == std::string::npos || lengthAt > bodyAt) continue;
    // 16 is the number of characters in "Content-Length: ", the space included.
    const std::size_t length = std::stoul(response.substr(lengthAt + 16));
    if (response.size() >= bodyAt + 4 + length) break;
  }
  const std::size_t bodyAt = response.find("\r\n\r\n");
  // With a start position of 0, rfind tests the prefix alone, so a status other than 200 gives
  // none.
  if (response.rfind("HTTP/1.0 200", 0) != 0 || bodyAt == std::string::npos) return std::nullopt;
  return response.substr(bodyAt + 4);
}

std::optional<std::string> ExchangeDatagram(const std::string& address, std::uint16_t port,
                                            const std::string& payload) {
  const std::optional<SocketAddress> where = AddressOf(address, port);
  if (!where) return std::nullopt;
  UniqueFd s(socket(where->family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  const timeval wait{.tv_sec = 2, .tv_usec = 0};
  setsockopt(s.get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  // Connecting a datagram socket makes the kernel drop datagrams from other senders, and lets a
  // port reported unreachable fail the recv early instead of at the timeout.
  if (connect(s.get(), reinterpret_cast<const sockaddr*>(&where->storage), where->size) != 0 ||
      send(s.get(), payload.data(), payload.size(), 0) != static_cast<ssize_t>(payload.size())) {
    return std::nullopt;
  }
  char buffer[1500];
  const ssize_t got = recv(s.get(), buffer, sizeof buffer, 0);
  // An empty datagram is still a reply and gives an empty string; only an error or the timeout
  // gives none.
  if (got < 0) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(got));
}

std::optional<std::string> Lookup(const std::string& resolver, const std::string& name) {
  constexpr std::uint16_t kId = 0x4f56;
  // The same id goes into the query and into the reading of the answer, so the two can be matched.
  const std::optional<std::string> answer = ExchangeDatagram(resolver, 53, DnsQuery(kId, name));
  return answer ? DnsAnswerAddress(*answer, kId) : std::nullopt;
}

}  // namespace orvantis::testing
