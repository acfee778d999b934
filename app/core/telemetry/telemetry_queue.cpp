/*
 * Keeps undelivered reports as JSON texts in one preference list. The front is the oldest:
 * enqueue() adds at the back, nextQueued() returns the front without removing it, and
 * replaceQueued() removes or rewrites it after a delivery, finding it by its exact text.
 */
#include "app/core/telemetry/telemetry_queue.h"

#include <QStringList>

#include <stdexcept>

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/telemetry/telemetry_keys.h"
#include "app/core/telemetry/telemetry_report.h"

namespace orvantis::telemetry {
namespace {

using nlohmann::ordered_json;

QString textOf(const ordered_json& payload) { return QString::fromStdString(payload.dump()); }

void write(PreferencesStore& preferences, const QStringList& queue) {
  if (!preferences.setStringList(kQueueKey, queue)) throw std::runtime_error("telemetry queue write rejected");
}

}  // namespace

void enqueue(PreferencesStore& preferences, const ordered_json& payload) {
  QStringList queue = preferences.getStringList(kQueueKey).value_or(QStringList());
  queue.append(textOf(payload));
  // With 41 entries, mid(1) drops the oldest and keeps the newest 40.
  if (queue.size() > kQueueLimit) queue = queue.mid(queue.size() - kQueueLimit);
  write(preferences, queue);
}

std::optional<QueuedReport> nextQueued(PreferencesStore& preferences) {
  QStringList queue = preferences.getStringList(kQueueKey).value_or(QStringList());
  bool changed = false;
  std::optional<QueuedReport> found;
  while (!queue.isEmpty() && !found) {
    // With exceptions off, broken JSON comes back as a discarded value, which fails is_object()
    // below.
    ordered_json payload = ordered_json::parse(queue.front().toStdString(), nullptr, false);
    if (!payload.is_object()) {
      Diagnostics::current().record(
          DiagnosticSource::telemetry, DiagnosticCode::rejected,
          {.stage = DiagnosticStage::read,
           .error = std::make_exception_ptr(std::runtime_error("unreadable queued telemetry report"))});
      queue.removeFirst();
      changed = true;
      continue;
    }
    if (ensureEventIds(payload)) {
      // New ids are stored before the report is sent, so a repeated send carries the same ones and
      // the returned text matches the list.
      queue.front() = textOf(payload);
      changed = true;
    }
    found = QueuedReport{queue.front(), std::move(payload)};
  }
  if (changed) write(preferences, queue);
  return found;
}

void replaceQueued(PreferencesStore& preferences, const QString& stored, const std::optional<ordered_json>& payload) {
  QStringList queue = preferences.getStringList(kQueueKey).value_or(QStringList());
  const qsizetype index = queue.indexOf(stored);
  // The entry can have gone while its report was on the way, for example through a consent change
  // that empties the list.
  if (index < 0) return;
  if (payload) {
    queue[index] = textOf(*payload);
  } else {
    queue.removeAt(index);
  }
  write(preferences, queue);
}

}  // namespace orvantis::telemetry
