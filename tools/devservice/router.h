#pragma once
// Route table: method, path pattern ("{name}" matches one segment) and the
// hosts that serve it.

#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "tools/devservice/host_role.h"
#include "tools/devservice/http_message.h"

namespace orvantis::devservice {

using RouteParams = std::map<std::string, std::string>;

struct RouteCall {
  const HttpRequest& request;
  const RouteParams& params;
  HostRole host;
};

using RouteHandler = std::function<HttpResponse(const RouteCall&)>;

struct Route {
  std::string method;
  std::string pattern;
  std::vector<HostRole> hosts;
  RouteHandler handler;
  bool journalBody = false;  // the request body is kept in the request journal
};

struct RouteMatch {
  const Route* route;
  RouteParams params;
};

class Router {
 public:
  void add(Route route) { routes_.push_back(std::move(route)); }

  // The matching route, or the status for no match: 404, or 405 when the
  // path exists on this host for other methods.
  std::variant<RouteMatch, int> find(const std::string& method, const std::string& path, HostRole host) const;

 private:
  std::vector<Route> routes_;
};

}  // namespace orvantis::devservice
