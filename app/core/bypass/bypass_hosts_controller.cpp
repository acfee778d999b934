/*
 * Holds the list of bypassed sites and changes it by single entry or by preset. Each change is
 * made on a copy and handed to `store`, which sorts it, makes it current, emits `changed` and then
 * writes it; a failed write is recorded, not undone. The constructor takes the stored list as it
 * is.
 */
#include "app/core/bypass/bypass_hosts_controller.h"

#include "app/core/bypass/bypass_entry.h"
#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/preferences_store.h"

namespace orvantis::bypass {

BypassHostsController::BypassHostsController(PreferencesStore& preferences)
    : preferences_(preferences), entries_(preferences.getStringList(kPreferenceKey).value_or(QStringList())) {}

BypassAdd BypassHostsController::add(const QString& entry) {
  const std::optional<BypassEntry> read = readBypassEntry(entry);
  if (!read) return BypassAdd::invalid;
  if (entries_.contains(read->text)) return BypassAdd::alreadyThere;
  if (entries_.size() >= kMaxEntries) return BypassAdd::full;
  QStringList next = entries_;
  next.append(read->text);
  store(std::move(next));
  return BypassAdd::added;
}

void BypassHostsController::remove(const QString& entry) {
  QStringList next = entries_;
  if (next.removeAll(entry) == 0) return;
  store(std::move(next));
}

int BypassHostsController::addPreset(const BypassPreset& preset) {
  QStringList next = entries_;
  int added = 0;
  for (const QString& network : missingFrom(preset, entries_)) {
    // Counts the growing copy: with 198 entries, a preset lacking five networks adds two and
    // returns 2.
    if (next.size() >= kMaxEntries) break;
    // These do not pass through `readBypassEntry`, so a preset must list its networks in canonical
    // form.
    next.append(network.trimmed().toLower());
    ++added;
  }
  if (added > 0) store(std::move(next));
  return added;
}

void BypassHostsController::store(QStringList entries) {
  entries.sort();
  entries_ = std::move(entries);
  emit changed();
  if (!preferences_.setStringList(kPreferenceKey, entries_)) {
    Diagnostics::current().record(DiagnosticSource::storage, DiagnosticCode::failed, {.stage = DiagnosticStage::write});
  }
}

}  // namespace orvantis::bypass
