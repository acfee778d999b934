#pragma once
// The automatic choice after a full measurement: the fastest server that is
// not known to go silent under load.

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/probes/stability.h"

namespace orvantis::probes {

// Measured delays by server link, in measurement order (values below 1 failed).
using DelayList = std::vector<std::pair<QString, int>>;

// More stalls than this per session disqualify a server.
inline constexpr double kMaxStallsPerSession = 5.0;

// The link with the lowest delay among the answering servers, leaving out
// those whose stability record shows too many stalls per session (unless
// that leaves none); on equal delays the earlier one. None when nothing answered.
std::optional<QString> pickBestServer(const std::function<QString(const QString& link)>& pathKeyOf,
                                      const StabilityView& stability, const DelayList& delays);

}  // namespace orvantis::probes
