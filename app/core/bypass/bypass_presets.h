#pragma once
// Ready-made sets of networks a person can keep outside the tunnel at once.

#include <QString>
#include <QStringList>

namespace orvantis::bypass {

struct BypassPreset {
  QString id;
  QStringList networks;
};

// "valve": the game servers reached over Steam.
const BypassPreset& valvePreset();

// The preset's networks the list lacks, in the preset's order.
QStringList missingFrom(const BypassPreset& preset, const QStringList& entries);

}  // namespace orvantis::bypass
