/*
 * Lets startup fill one router with the route groups, which share one service state, before the
 * first listener opens.
 */
#pragma once
// Route groups, one file each.

#include "tools/devservice/router.h"
#include "tools/devservice/service_state.h"

namespace orvantis::devservice {

void addAuthRoutes(Router& router, ServiceState& state);
void addSealedRoutes(Router& router, ServiceState& state);
void addAccountRoutes(Router& router, ServiceState& state);
void addGroupRoutes(Router& router, ServiceState& state);
void addTelemetryRoutes(Router& router, ServiceState& state);
// The status handler keeps a reference to `state`, so the state must outlive the router.
void addPublicRoutes(Router& router, ServiceState& state);
void addUpdateRoutes(Router& router, ServiceState& state);
void addDownloadRoutes(Router& router, ServiceState& state);
void addControlRoutes(Router& router, ServiceState& state);

}  // namespace orvantis::devservice
