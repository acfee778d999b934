// Documents outside the API: the service status, the connectivity check and
// the signed update manifest.

#include "tools/devservice/json_answers.h"
#include "tools/devservice/route_support.h"
#include "tools/devservice/routes.h"
#include "tools/devservice/update_manifest.h"

namespace orvantis::devservice {

// The handlers hold a reference to state, which must outlive the router, and read it on each
// request.
void addPublicRoutes(Router& router, ServiceState& state) {
  router.add({"GET", "/status.json", kApiHosts,
              [&state](const RouteCall&) { return jsonAnswer(200, state.data.status); }});
  // The subscription host is served here too, so kApiHosts does not fit.
  router.add({"GET", "/generate_204", {HostRole::primary, HostRole::cdn, HostRole::subscription},
              [](const RouteCall&) { return noContent(); }});
  router.add({"GET", "/updates.json", kApiHosts, [&state](const RouteCall&) {
                const auto manifest = signedUpdateManifest(state);
                if (!manifest) return detailAnswer(404, "No update published");
                // The manifest is already text and is sent unchanged, since parsing and dumping it
                // again could alter its bytes.
                return textAnswer(200, *manifest, "application/json");
              }});
}

}  // namespace orvantis::devservice
