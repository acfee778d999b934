/*
 * Supplies a built-in network preset, created on first use, and works out which networks of a
 * preset a list still lacks.
 */
#include "app/core/bypass/bypass_presets.h"

namespace orvantis::bypass {

const BypassPreset& valvePreset() {
  static const BypassPreset preset{
      QStringLiteral("valve"),
      {QStringLiteral("146.66.152.0/21"), QStringLiteral("155.133.224.0/19"), QStringLiteral("162.254.192.0/21"),
       QStringLiteral("185.25.176.0/21"), QStringLiteral("205.196.0.0/21")}};
  return preset;
}

QStringList missingFrom(const BypassPreset& preset, const QStringList& entries) {
  QStringList present;
  for (const QString& entry : entries) present.append(entry.trimmed().toLower());
  QStringList missing;
  for (const QString& network : preset.networks) {
    // The comparison is by text alone: a wider network in the list does not count as covering a
    // preset's.
    if (!present.contains(network.trimmed().toLower())) missing.append(network);
  }
  return missing;
}

}  // namespace orvantis::bypass
