/*
 * Sorts candidate servers by rank, then probes them one at a time until one answers with a
 * positive delay. Probes run in sequence, so each waits for the one before it, and the caller's
 * condition is asked around each of them.
 */
#include "app/core/recovery/recovery_route.h"

#include <algorithm>
#include <tuple>

#include "app/core/foundation/async_helpers.h"

namespace orvantis::recovery {

std::vector<RecoveryRoute> orderRecoveryRoutes(std::vector<RecoveryRoute> routes, const std::optional<QString>& current,
                                               const std::set<QString>& tried) {
  const auto rank = [&](const RecoveryRoute& route) {
    // Tuples compare left to right and false sorts before true. An untried route with ratio 0.5
    // therefore precedes the current route once that has been tried, even at ratio 0. Without a
    // current link the second field is true for all routes and decides nothing.
    return std::make_tuple(tried.contains(route.link), route.link != current, route.stallRatio);
  };
  // Stable: equal ranks keep the catalogue's order.
  std::stable_sort(routes.begin(), routes.end(),
                   [&](const RecoveryRoute& a, const RecoveryRoute& b) { return rank(a) < rank(b); });
  return routes;
}

QCoro::Task<std::optional<QString>> findRecoveryRoute(std::optional<QString> current, std::set<QString> tried,
                                                      std::function<bool()> shouldContinue, RouteProbe probe,
                                                      std::vector<RecoveryRoute> routes,
                                                      std::chrono::milliseconds probeLimit) {
  for (const RecoveryRoute& route : orderRecoveryRoutes(std::move(routes), current, tried)) {
    if (!shouldContinue()) co_return std::nullopt;
    // Named first: gcc 12 destroys temporaries of an awaited expression twice.
    QCoro::Task<Bounded<int>> bounded = withTimeout(probe(route.link), probeLimit);
    const Bounded<int> answer = co_await std::move(bounded);
    // A timeout ends the whole search, unlike a failed probe, which moves on to the next route.
    if (answer.timedOut) co_return std::nullopt;
    // An answer without a value becomes -2, which fails the test for a positive delay.
    const int delay = answer.value.value_or(-2);
    // Asked again because the condition may have changed during the wait; a good answer is then
    // discarded.
    if (!shouldContinue()) co_return std::nullopt;
    if (delay > 0) co_return route.link;
  }
  co_return std::nullopt;
}

}  // namespace orvantis::recovery
