#pragma once
// The local path stability, kept under the preference `orvantis.stability`.
//
// The book holds the one current copy in memory and changes it in place, each
// change complete before the next begins, so concurrent callers never lose
// each other's counts; every change is written through to the preferences.
// Only paths of the current catalogue are kept, at most kMaxPaths of them.

#include <QString>

#include <optional>
#include <set>
#include <vector>

#include "app/core/probes/stability.h"

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::probes {

class StabilityBook {
 public:
  static constexpr std::size_t kMaxPaths = 500;
  static inline const QString kPreferenceKey = QStringLiteral("orvantis.stability");

  explicit StabilityBook(PreferencesStore& preferences);

  // The local map as it stands.
  const StabilityMap& local() const { return map_; }

  // The path keys of the current catalogue, in catalogue order; only the
  // first kMaxPaths are kept, and entries of other paths are dropped.
  void setCatalogue(const std::vector<QString>& pathKeys);

  // Adds the counts to the path's entry. Nothing for all
  // zeros or a path outside the catalogue; before any catalogue is known, new
  // paths are taken while fewer than kMaxPaths are kept. A failed write is
  // recorded and the counts stay in memory.
  void add(const QString& node, const QString& protocol, const PathStability& counts);

 private:
  void prune();
  void save();

  PreferencesStore& preferences_;
  StabilityMap map_;
  std::optional<std::set<QString>> catalogue_;
};

}  // namespace orvantis::probes
