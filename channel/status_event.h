#pragma once
// The status event of `tessel_vless/status`: a list of exactly seven elements,
// five decimal texts, the state text and the status generation.

#include <cstdint>
#include <optional>
#include <string>

#include "channel/value.h"

namespace orvantis::channel {

inline constexpr char kStateConnected[] = "CONNECTED";
inline constexpr char kStateDisconnected[] = "DISCONNECTED";

struct StatusEvent {
  std::int64_t secondsSinceReady = 0;
  std::int64_t uplinkRate = 0;
  std::int64_t downlinkRate = 0;
  std::int64_t uplinkTotal = 0;
  std::int64_t downlinkTotal = 0;
  bool connected = false;
  std::int64_t generation = 0;

  friend bool operator==(const StatusEvent&, const StatusEvent&) = default;
};

// Builds the seven-element list; counters become decimal texts.
Value ToValue(const StatusEvent& event);
// The event with every counter at zero, as sent while no connection is up
// and right after a subscription.
StatusEvent IdleStatus(bool connected, std::int64_t generation);
// Reads a list of at least seven elements with decimal texts at 0..4, the
// state at 5 and a 32- or 64-bit generation at 6; none when the shape differs.
std::optional<StatusEvent> ParseStatusEvent(const Value& value);

}  // namespace orvantis::channel
