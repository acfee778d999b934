/*
 * Takes one accepted client through its proxy handshake, connects to the destination the client
 * names and copies bytes both ways until both directions have ended. The SOCKS and HTTP entry
 * points differ in how they learn the destination and report a failure, but both finish in Relay,
 * which gives the upstream direction a thread of its own and runs the downstream one on the
 * caller's. The counters are atomic because these threads, and those of other clients, add to them
 * at the same time.
 */
#include "tests/support/standin_core/relay.h"

#include <optional>
#include <string>
#include <thread>

namespace orvantis::standin {
namespace {

using testing::ReadExactly;
using testing::SendAll;
using testing::UniqueSocket;

// Copies `from` to `to` until `from` ends, adding each chunk to `count`, then
// passes the end on.
void Copy(SOCKET from, SOCKET to, std::atomic<std::int64_t>& count) {
  char buffer[16384];
  for (int got; (got = recv(from, buffer, sizeof buffer, 0)) > 0;) {
    if (!SendAll(to, std::string_view(buffer, static_cast<std::size_t>(got)))) break;
    // Counted after the whole chunk has been sent, so a failed send adds nothing.
    count += got;
  }
  // Closes just the sending half: the receiver sees the end of the data while the opposite
  // direction can still run. Without it, a peer waiting for that end could keep Relay from
  // returning.
  shutdown(to, SD_SEND);
}

// The upstream thread borrows both sockets and the counters by reference, so they must outlive the
// join below. Returning without that join would also end the process, since a joinable std::thread
// may not be destroyed.
void Relay(const UniqueSocket& client, const UniqueSocket& destination, TrafficCounters& counters) {
  std::thread up([&] { Copy(client.get(), destination.get(), counters.uplink); });
  Copy(destination.get(), client.get(), counters.downlink);
  up.join();
}

// host and port of the SOCKS5 request's address; none for an unknown type.
std::optional<std::pair<std::string, std::uint16_t>> ReadSocksAddress(SOCKET client, char type) {
  std::optional<std::string> host;
  if (type == 1) {
    if (const auto raw = ReadExactly(client, 4)) {
      const auto* b = reinterpret_cast<const unsigned char*>(raw->data());
      host = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
             std::to_string(b[3]);
    }
  } else if (type == 3) {
    if (const auto length = ReadExactly(client, 1)) {
      host = ReadExactly(client, static_cast<unsigned char>((*length)[0]));
    }
  }
  // The port follows the address on the wire, so it is read only once the host has been; a host
  // cut short gives none.
  const std::optional<std::string> port = host ? ReadExactly(client, 2) : std::nullopt;
  if (!port) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(port->data());
  // High byte first: 0x01, 0xBB gives 1 * 256 + 187 = 443.
  return std::make_pair(*host, static_cast<std::uint16_t>(p[0] << 8 | p[1]));
}

// "host:port" split; `defaultPort` when the port is missing.
std::pair<std::string, std::uint16_t> SplitAuthority(const std::string& authority, std::uint16_t defaultPort) {
  const std::size_t colon = authority.rfind(':');
  if (colon == std::string::npos) return {authority, defaultPort};
  return {authority.substr(0, colon), static_cast<std::uint16_t>(std::stoi(authority.substr(colon + 1)))};
}

}  // namespace

void ServeSocksClient(UniqueSocket client, TrafficCounters& counters) {
  const std::optional<std::string> greeting = ReadExactly(client.get(), 2);
  // The offered methods are read and dropped, since they must be out of the stream before the
  // request is read.
  if (!greeting || (*greeting)[0] != 5 || !ReadExactly(client.get(), static_cast<unsigned char>((*greeting)[1]))) {
    return;
  }
  // The explicit length keeps the zero byte, where a plain C string would end.
  SendAll(client.get(), std::string("\x05\x00", 2));
  const std::optional<std::string> request = ReadExactly(client.get(), 4);
  if (!request || (*request)[1] != 1) return;  // CONNECT only
  const auto address = ReadSocksAddress(client.get(), (*request)[3]);
  UniqueSocket destination = address ? testing::ConnectTo(address->first, address->second) : UniqueSocket();
  const char status = destination.valid() ? 0 : 5;  // 5: connection refused
  // Ten bytes in all: version, status, reserved, address type 1, then an all-zero IPv4 address and
  // port in place of the bound ones. It is sent on failure too, also when the address could not be
  // read, so the client learns the outcome.
  SendAll(client.get(), std::string("\x05", 1) + status + std::string("\x00\x01\x00\x00\x00\x00\x00\x00", 8));
  if (destination.valid()) Relay(client, destination, counters);
}

void ServeHttpClient(UniqueSocket client, TrafficCounters& counters) {
  const std::optional<std::string> head = testing::ReadThrough(client.get(), "\r\n\r\n");
  if (!head) return;
  const std::size_t lineEnd = head->find("\r\n");
  const std::string line = head->substr(0, lineEnd);
  const std::size_t space = line.find(' ');
  const std::size_t space2 = line.find(' ', space + 1);
  if (space == std::string::npos || space2 == std::string::npos) return;
  const std::string method = line.substr(0, space);
  const std::string target = line.substr(space + 1, space2 - space - 1);

  if (method == "CONNECT") {
    const auto [host, port] = SplitAuthority(target, 443);
    UniqueSocket destination = testing::ConnectTo(host, port);
    if (!destination.valid()) {
      SendAll(client.get(), "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    // The client waits for this reply before it uses the tunnel, so it has to go out ahead of any
    // relayed byte.
    SendAll(client.get(), "HTTP/1.1 200 Connection established\r\n\r\n");
    Relay(client, destination, counters);
    return;
  }

  constexpr std::string_view kScheme = "http://";
  if (target.rfind(kScheme, 0) != 0) {
    SendAll(client.get(), "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  const std::size_t pathStart = target.find('/', kScheme.size());
  const std::string authority = target.substr(kScheme.size(), pathStart - kScheme.size());
  const std::string path = pathStart == std::string::npos ? "/" : target.substr(pathStart);
  const auto [host, port] = SplitAuthority(authority, 80);
  UniqueSocket destination = testing::ConnectTo(host, port);
  if (!destination.valid()) {
    SendAll(client.get(), "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  // The origin server gets the request in origin form.
  const std::string forwarded = method + " " + path + line.substr(space2) + head->substr(lineEnd);
  if (!SendAll(destination.get(), forwarded)) return;
  // The head is sent outside Relay, so its rewritten size is added here; Relay counts what
  // follows, such as a request body.
  counters.uplink += static_cast<std::int64_t>(forwarded.size());
  Relay(client, destination, counters);
}

}  // namespace orvantis::standin
