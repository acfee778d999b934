/*
 * Finds the route for a method, path and host by comparing paths segment by segment and collecting
 * the parameters.
 */
#include "tools/devservice/router.h"

#include <algorithm>
#include <optional>

namespace orvantis::devservice {
namespace {

std::vector<std::string> segments(const std::string& path) {
  std::vector<std::string> parts;
  // Skips the leading slash. "/a/b" gives "a" and "b", while "/a/" gives "a" and an empty segment,
  // so a trailing slash makes a different path.
  std::size_t start = 1;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::optional<RouteParams> matchPattern(const std::string& pattern, const std::string& path) {
  const auto wanted = segments(pattern);
  const auto given = segments(path);
  if (wanted.size() != given.size()) return std::nullopt;
  RouteParams params;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const std::string& part = wanted[i];
    if (part.size() > 2 && part.front() == '{' && part.back() == '}') {
      // An empty segment cannot fill a parameter: "/sub/" does not match "/sub/{code}".
      if (given[i].empty()) return std::nullopt;
      params[part.substr(1, part.size() - 2)] = given[i];
    } else if (part != given[i]) {
      return std::nullopt;
    }
  }
  return params;
}

}  // namespace

std::variant<RouteMatch, int> Router::find(const std::string& method, const std::string& path,
                                           HostRole host) const {
  bool pathKnown = false;
  // Literal routes win over routes with parameters ("/sub/x" before "/{code}").
  const Route* best = nullptr;
  RouteParams bestParams;
  for (const Route& route : routes_) {
    if (std::find(route.hosts.begin(), route.hosts.end(), host) == route.hosts.end()) continue;
    auto params = matchPattern(route.pattern, path);
    if (!params) continue;
    // Set before the method is compared, so a wrong method gives 405, while a path served only on
    // other hosts stays 404.
    pathKnown = true;
    if (route.method != method) continue;
    // With equal parameter counts the route added first wins.
    if (best == nullptr || params->size() < bestParams.size()) {
      // Points into routes_, so the match is valid only while the routes stay unchanged.
      best = &route;
      bestParams = std::move(*params);
    }
  }
  if (best != nullptr) return RouteMatch{best, std::move(bestParams)};
  return pathKnown ? 405 : 404;
}

}  // namespace orvantis::devservice
