#pragma once
// The servers recovery tries and the search over them: untried before
// tried, the current one first, the ones that rarely go silent next, and
// otherwise the catalogue's order; the first that answers wins.

#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace orvantis::recovery {

struct RecoveryRoute {
  QString link;
  double stallRatio = 0;  // stalls per session on this path; 0 without a record

  bool operator==(const RecoveryRoute&) const = default;
};

inline constexpr std::chrono::milliseconds kRouteProbeLimit{20000};

// The routes in the order they are tried.
std::vector<RecoveryRoute> orderRecoveryRoutes(std::vector<RecoveryRoute> routes, const std::optional<QString>& current,
                                               const std::set<QString>& tried);

// A delay in milliseconds; 0 or below when the server did not answer.
using RouteProbe = std::function<QCoro::Task<int>(const QString& link)>;

// The first route, in order, whose probe answers with a delay above 0. Stops
// with none when `shouldContinue` fails before or after a probe, and when a
// probe runs past `probeLimit`; a probe that throws counts as no answer.
QCoro::Task<std::optional<QString>> findRecoveryRoute(std::optional<QString> current, std::set<QString> tried,
                                                      std::function<bool()> shouldContinue, RouteProbe probe,
                                                      std::vector<RecoveryRoute> routes,
                                                      std::chrono::milliseconds probeLimit = kRouteProbeLimit);

}  // namespace orvantis::recovery
