// Documents outside the API: the service status and the connectivity check.

#include "tools/devservice/json_answers.h"
#include "tools/devservice/route_support.h"
#include "tools/devservice/routes.h"

namespace orvantis::devservice {

void addPublicRoutes(Router& router, ServiceState& state) {
  router.add({"GET", "/status.json", kApiHosts,
              [&state](const RouteCall&) { return jsonAnswer(200, state.data.status); }});
  router.add({"GET", "/generate_204", {HostRole::primary, HostRole::cdn, HostRole::subscription}, [](const RouteCall&) {
                return noContent();
              }});
}

}  // namespace orvantis::devservice
