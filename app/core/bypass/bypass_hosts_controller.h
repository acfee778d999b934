#pragma once
// The person's list of sites kept outside the tunnel, stored sorted and in
// lower case. It takes effect at the next connection: the names are then
// looked up and every network goes past the tunnel by address.

#include <QObject>
#include <QString>
#include <QStringList>

#include "app/core/bypass/bypass_presets.h"

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::bypass {

enum class BypassAdd { added, alreadyThere, invalid, full };

class BypassHostsController : public QObject {
  Q_OBJECT

 public:
  static inline const QString kPreferenceKey = QStringLiteral("orvantis.bypassHosts");
  // Every entry becomes at least one route.
  static constexpr int kMaxEntries = 200;

  explicit BypassHostsController(PreferencesStore& preferences);

  const QStringList& entries() const { return entries_; }
  BypassAdd add(const QString& entry);
  void remove(const QString& entry);
  // Adds the preset's networks the list lacks, as many as fit; how many were added.
  int addPreset(const BypassPreset& preset);

 signals:
  void changed();

 private:
  void store(QStringList entries);

  PreferencesStore& preferences_;
  QStringList entries_;
};

}  // namespace orvantis::bypass
