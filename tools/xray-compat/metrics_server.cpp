/*
 * Serves HTTP from a single thread that polls a listening socket, a wake pipe and the client
 * connections. Listen opens the socket and the pipe, MetricsServer::Serve starts the thread, and
 * the destructor writes to the pipe to end it. Within Loop, received bytes gather in a Client's
 * buffer, State::Serve cuts complete requests off its front, and Respond turns each into an
 * answer, querying v2ray at that moment. The client list and the gRPC client are locals of Loop,
 * so they need no lock.
 */
#include "tools/xray-compat/metrics_server.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/xray-compat/debug_vars.h"
#include "tools/xray-compat/stats_service_client.h"

namespace orvantis::xray_compat {
namespace {

// Loopback peers only ask small questions; anything larger is not one of them.
constexpr std::size_t kMaxRequest = 16 * 1024;
constexpr std::size_t kMaxClients = 32;

struct Client {
  int fd = -1;
  std::string received;
};

std::string Answer(int status, std::string_view reason, std::string_view type, const std::string& body,
                   bool close) {
  return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\nContent-Type: " +
         std::string(type) + "\r\nContent-Length: " + std::to_string(body.size()) +
         (close ? "\r\nConnection: close" : "") + "\r\n\r\n" + body;
}

bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a peer that has gone into an error return; SIGPIPE would by default end
    // the process.
    const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool HeadAsksToClose(std::string_view head) {
  for (std::size_t at = head.find("\r\n"); at != std::string_view::npos; at = head.find("\r\n", at + 2)) {
    // On the last line find gives npos and the length comes out huge, which substr cuts to the end
    // of head.
    std::string line(head.substr(at + 2, head.find("\r\n", at + 2) - at - 2));
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (line.rfind("connection:", 0) == 0 && line.find("close") != std::string::npos) return true;
  }
  return head.find(" HTTP/1.0") != std::string_view::npos;
}

}  // namespace

struct MetricsServer::State {
  int listener = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
  std::string statsServer;
  std::thread thread;

  // Runs after the thread was joined, or when Listen gives up halfway; descriptors not opened by
  // then are still -1.
  ~State() {
    for (int fd : {listener, wakeRead, wakeWrite}) {
      if (fd >= 0) close(fd);
    }
  }

  std::string Respond(std::string_view head, StatsServiceClient& stats) const {
    const bool close = HeadAsksToClose(head);
    const std::string_view requestLine = head.substr(0, head.find("\r\n"));
    if (requestLine.rfind("GET ", 0) != 0) {
      return Answer(405, "Method Not Allowed", "text/plain", "only GET\n", close);
    }
    const std::string_view target = requestLine.substr(4, requestLine.find(' ', 4) - 4);
    if (target != "/debug/vars" && target.rfind("/debug/vars?", 0) != 0) {
      return Answer(404, "Not Found", "text/plain", "404 page not found\n", close);
    }
    // Method and path are checked first, so v2ray is asked just for requests that need counters.
    const auto counters = stats.QueryAll();
    if (!counters) return Answer(503, "Service Unavailable", "text/plain", "the core does not answer\n", close);
    return Answer(200, "OK", "application/json; charset=utf-8", FormatDebugVars(*counters), close);
  }

  // Answers every complete request in the client's buffer; false when the
  // connection is to be closed.
  bool Serve(Client& client, StatsServiceClient& stats) const {
    // One recv may bring several requests or part of one; the loop answers the complete ones in
    // order and leaves the rest for the next call.
    for (std::size_t end = client.received.find("\r\n\r\n"); end != std::string::npos;
         end = client.received.find("\r\n\r\n")) {
      const std::string head = client.received.substr(0, end);
      client.received.erase(0, end + 4);
      if (!SendAll(client.fd, Respond(head, stats)) || HeadAsksToClose(head)) return false;
    }
    // What remains has no blank line yet; past 16384 bytes the client is dropped.
    return client.received.size() <= kMaxRequest;
  }

  void Loop() {
    StatsServiceClient stats(statsServer);
    std::vector<Client> clients;
    for (;;) {
      std::vector<pollfd> watched{{wakeRead, POLLIN, 0}, {listener, POLLIN, 0}};
      for (const Client& client : clients) watched.push_back({client.fd, POLLIN, 0});
      if (poll(watched.data(), watched.size(), -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (watched[0].revents != 0) break;
      // Entry i + 2 of watched belongs to clients[i]. Going backwards keeps that true after an
      // erase, which shifts later clients only; new clients are accepted after this loop for the
      // same reason.
      for (std::size_t i = clients.size(); i-- > 0;) {
        if (watched[i + 2].revents == 0) continue;
        char block[4096];
        const ssize_t got = recv(clients[i].fd, block, sizeof block, 0);
        if (got > 0) clients[i].received.append(block, static_cast<std::size_t>(got));
        if (got <= 0 || !Serve(clients[i], stats)) {
          close(clients[i].fd);
          clients.erase(clients.begin() + static_cast<long>(i));
        }
      }
      if ((watched[1].revents & POLLIN) != 0) {
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        // Over the limit the connection is accepted and closed at once; left in the queue, it
        // would make poll return again and again.
        if (fd >= 0 && clients.size() < kMaxClients) {
          clients.push_back({fd, {}});
        } else if (fd >= 0) {
          close(fd);
        }
      }
    }
    for (const Client& client : clients) close(client.fd);
  }
};

MetricsServer::MetricsServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<MetricsServer> MetricsServer::Listen(const MetricsPlan& plan) {
  auto state = std::make_unique<State>();
  state->statsServer = plan.statsServer;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // Numeric forms only, so no name lookup takes place and "localhost" is refused.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(plan.listen.port);
  if (getaddrinfo(plan.listen.host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
    std::fprintf(stderr, "xray: metrics.listen %s is not a numeric address\n", plan.listen.host.c_str());
    return nullptr;
  }
  state->listener = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int reuse = 1;
  // Lets a restart bind the port while old connections are still in TIME_WAIT.
  if (state->listener >= 0) setsockopt(state->listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  const bool bound = state->listener >= 0 && bind(state->listener, found->ai_addr, found->ai_addrlen) == 0 &&
                     listen(state->listener, 16) == 0;
  freeaddrinfo(found);
  int wake[2];
  if (!bound || pipe2(wake, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "xray: cannot listen for metrics on %s:%d: %s\n", plan.listen.host.c_str(),
                 plan.listen.port, std::strerror(errno));
    return nullptr;
  }
  state->wakeRead = wake[0];
  state->wakeWrite = wake[1];
  return std::unique_ptr<MetricsServer>(new MetricsServer(std::move(state)));
}

void MetricsServer::Serve() {
  // The thread uses the raw pointer, which stays valid because the destructor joins before state_
  // is released.
  state_->thread = std::thread([state = state_.get()] { state->Loop(); });
}

MetricsServer::~MetricsServer() {
  // Without Serve there is no thread to join. The byte is never read: its presence makes poll
  // report the pipe, and Loop ends.
  if (state_->thread.joinable()) {
    (void)!write(state_->wakeWrite, "x", 1);
    state_->thread.join();
  }
}

}  // namespace orvantis::xray_compat
