#pragma once
// The stand-in core's inbounds: SOCKS5 (CONNECT, no authentication) and HTTP
// proxy (absolute-form requests and CONNECT) clients relayed directly to
// their destination, with the bytes counted the way the real core counts its
// proxy outbound.

#include <atomic>
#include <cstdint>

#include "tests/support/win/winsock_loopback.h"

namespace orvantis::standin {

struct TrafficCounters {
  std::atomic<std::int64_t> uplink{0};    // client → destination
  std::atomic<std::int64_t> downlink{0};  // destination → client
};

// Each serves one accepted client to its end.
void ServeSocksClient(testing::UniqueSocket client, TrafficCounters& counters);
void ServeHttpClient(testing::UniqueSocket client, TrafficCounters& counters);

}  // namespace orvantis::standin
