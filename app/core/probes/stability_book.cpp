/*
 * Loads the stored counts into a map once, applies each change to that map and writes the whole
 * map back as one text. Until a catalogue is set, only the size limit holds back new paths; after
 * that, membership in the catalogue decides, and pruning drops the entries outside it.
 */
#include "app/core/probes/stability_book.h"

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/preferences_store.h"

namespace orvantis::probes {

StabilityBook::StabilityBook(PreferencesStore& preferences)
    : preferences_(preferences),
      map_(decodeLocal(preferences.getString(kPreferenceKey).value_or(QString()).toStdString())) {}

void StabilityBook::setCatalogue(const std::vector<QString>& pathKeys) {
  std::set<QString> keys;
  for (const QString& key : pathKeys) {
    // Measured on distinct keys, so a repeated key takes no room from a later one.
    if (keys.size() == kMaxPaths) break;
    keys.insert(key);
  }
  catalogue_ = std::move(keys);
  const std::size_t before = map_.size();
  prune();
  // Pruning can only remove entries, so an equal size means nothing changed and the write can be
  // skipped.
  if (map_.size() != before) save();
}

void StabilityBook::add(const QString& node, const QString& protocol, const PathStability& counts) {
  if (counts.empty()) return;
  const QString key = pathKey(node, protocol);
  const bool known = map_.contains(key);
  // Without a catalogue, a path already in the map still gathers counts when the map is full; only
  // new ones are turned away.
  if (catalogue_ ? !catalogue_->contains(key) : (!known && map_.size() >= kMaxPaths)) return;
  map_[key] = map_[key].plus(counts);
  save();
}

void StabilityBook::prune() {
  if (!catalogue_) return;
  std::erase_if(map_, [this](const auto& entry) { return !catalogue_->contains(entry.first); });
}

void StabilityBook::save() {
  if (preferences_.setString(kPreferenceKey, QString::fromStdString(encodeLocal(map_)))) return;
  Diagnostics::current().record(DiagnosticSource::storage, DiagnosticCode::failed,
                                {.stage = DiagnosticStage::write});
}

}  // namespace orvantis::probes
