#pragma once
// Reports that could not be delivered, kept in the preferences oldest first
// for the next delivery: at most 40, the oldest dropped first. Each call
// reads and writes at once, so calls never interleave on the event loop.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::telemetry {

inline constexpr int kQueueLimit = 40;

struct QueuedReport {
  QString stored;  // the entry's text, which names it
  nlohmann::ordered_json payload;
};

// Each throws std::runtime_error when the store refuses the write.
void enqueue(PreferencesStore& preferences, const nlohmann::ordered_json& payload);
// The oldest readable entry, its event ids made whole; unreadable entries
// before it are dropped and recorded.
std::optional<QueuedReport> nextQueued(PreferencesStore& preferences);
// Replaces the entry named `stored` with `payload`, or removes it without one.
void replaceQueued(PreferencesStore& preferences, const QString& stored,
                   const std::optional<nlohmann::ordered_json>& payload);

}  // namespace orvantis::telemetry
