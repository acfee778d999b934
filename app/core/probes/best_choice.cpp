#include "app/core/probes/best_choice.h"

namespace orvantis::probes {

std::optional<QString> pickBestServer(const std::function<QString(const QString& link)>& pathKeyOf,
                                      const StabilityView& stability, const DelayList& delays) {
  DelayList answered;
  DelayList kept;
  bool anyRecord = false;
  for (const auto& entry : delays) {
    if (entry.second <= 0) continue;
    answered.push_back(entry);
    const std::optional<PathStability> record = stability.forPath(pathKeyOf(entry.first));
    if (record && record->sessions > 0) {
      anyRecord = true;
      if (static_cast<double>(record->stalls) / record->sessions > kMaxStallsPerSession) continue;
    }
    kept.push_back(entry);
  }
  const DelayList& pool = anyRecord && !kept.empty() ? kept : answered;
  const std::pair<QString, int>* best = nullptr;
  for (const auto& entry : pool) {
    if (!best || entry.second < best->second) best = &entry;
  }
  if (!best) return std::nullopt;
  return best->first;
}

}  // namespace orvantis::probes
