// Telemetry: reports by POST on the primary host, single measurements by GET
// on the CDN host, the caller's network description and the published
// path-stability table. Reports are kept in the request journal.

#include <QUrlQuery>

#include "tools/devservice/json_answers.h"
#include "tools/devservice/route_support.h"
#include "tools/devservice/routes.h"

namespace orvantis::devservice {

void addTelemetryRoutes(Router& router, ServiceState& state) {
  router.add({"POST", apiPath("/telemetry"), {HostRole::primary},
              [](const RouteCall& call) {
                const auto body = jsonObjectBody(call.request);
                const auto results = body ? body->find("results") : Json::const_iterator{};
                if (!body || results == body->end() || !results->is_array()) {
                  return validationAnswer("results", "a list of measurements is required");
                }
                return jsonAnswer(202, Json{{"accepted", results->size()}});
              },
              true});
  router.add({"GET", apiPath("/t"), {HostRole::cdn},
              [](const RouteCall& call) {
                const QUrlQuery query(QString::fromStdString(call.request.query));
                for (const char* key : {"ok", "nd", "pr"}) {
                  if (!query.hasQueryItem(key)) return validationAnswer(key, "field required");
                }
                return noContent();
              },
              true});
  router.add({"GET", apiPath("/net-info"), kApiHosts,
              [&state](const RouteCall&) { return jsonAnswer(200, state.data.netInfo); }});
  router.add({"GET", apiPath("/telemetry/stability"), kApiHosts,
              [&state](const RouteCall&) { return jsonAnswer(200, state.data.stability); }});
}

}  // namespace orvantis::devservice
