#include "channel/status_event.h"

#include <array>
#include <charconv>
#include <string_view>

namespace orvantis::channel {
namespace {

constexpr std::size_t kElementCount = 7;

// A counter is the whole text as a signed 64-bit decimal; anything else makes
// the event unreadable rather than silently zero.
std::optional<std::int64_t> ParseDecimal(const Value& value) {
  const std::string* text = value.As<std::string>();
  if (text == nullptr || text->empty()) return std::nullopt;
  // from_chars takes an optional '-' and digits only: no '+', spaces or hex.
  std::int64_t parsed = 0;
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, parsed);
  if (error != std::errc() || stop != end) return std::nullopt;
  return parsed;
}

}  // namespace

Value ToValue(const StatusEvent& event) {
  return Value(List{
      Value(std::to_string(event.secondsSinceReady)),
      Value(std::to_string(event.uplinkRate)),
      Value(std::to_string(event.downlinkRate)),
      Value(std::to_string(event.uplinkTotal)),
      Value(std::to_string(event.downlinkTotal)),
      Value(event.connected ? kStateConnected : kStateDisconnected),
      Value(event.generation),
  });
}

StatusEvent IdleStatus(bool connected, std::int64_t generation) {
  StatusEvent event;
  event.connected = connected;
  event.generation = generation;
  return event;
}

std::optional<StatusEvent> ParseStatusEvent(const Value& value) {
  const List* list = value.As<List>();
  // Later versions may append elements; only the first seven are ours to read.
  if (list == nullptr || list->size() < kElementCount) return std::nullopt;

  StatusEvent event;
  const std::array<std::int64_t*, 5> counters = {
      &event.secondsSinceReady, &event.uplinkRate, &event.downlinkRate,
      &event.uplinkTotal, &event.downlinkTotal};
  for (std::size_t i = 0; i < counters.size(); ++i) {
    const std::optional<std::int64_t> parsed = ParseDecimal((*list)[i]);
    if (!parsed) return std::nullopt;
    *counters[i] = *parsed;
  }

  const std::string* state = (*list)[5].As<std::string>();
  if (state == nullptr) return std::nullopt;
  if (*state == kStateConnected) {
    event.connected = true;
  } else if (*state != kStateDisconnected) {
    return std::nullopt;
  }

  // The application sends small generations as 32-bit integers.
  const Value& generation = (*list)[6];
  if (const std::int32_t* small = generation.As<std::int32_t>()) {
    event.generation = *small;
  } else if (const std::int64_t* large = generation.As<std::int64_t>()) {
    event.generation = *large;
  } else {
    return std::nullopt;
  }
  return event;
}

}  // namespace orvantis::channel
