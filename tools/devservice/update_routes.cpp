// The published update: the signed manifest and its installers, on the
// primary and the CDN host alike so a client can fall back to either.

#include "tools/devservice/json_answers.h"
#include "tools/devservice/route_support.h"
#include "tools/devservice/routes.h"
#include "tools/devservice/update_manifest.h"

namespace orvantis::devservice {

void addUpdateRoutes(Router& router, ServiceState& state) {
  router.add({"GET", "/updates.json", kApiHosts, [&state](const RouteCall&) {
                const auto manifest = signedUpdateManifest(state);
                if (!manifest) return detailAnswer(404, "No update published");
                return textAnswer(200, *manifest, "application/json");
              }});
  router.add({"GET", "/dl/{file}", kApiHosts, [&state](const RouteCall& call) {
                const UpdateEntry* entry = state.data.update ? state.data.update->entryAt(call.request.path) : nullptr;
                if (entry == nullptr) return detailAnswer(404, "Not Found");
                return textAnswer(200, entry->bytes, "application/octet-stream");
              }});
}

}  // namespace orvantis::devservice
