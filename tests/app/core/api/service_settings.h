#pragma once
// The application's settings for a local service a test started: its hosts,
// its keys and its CA, as the service's start line gives them.

#include <chrono>

#include "app/core/api/api_settings.h"
#include "app/core/foundation/service_hosts.h"
#include "tests/tools/devservice/devservice_process.h"

namespace orvantis::testing {

api::ApiSettings apiSettingsOf(const DevServiceProcess& service,
                               std::chrono::milliseconds timeout = std::chrono::milliseconds(15000));
ServiceHosts serviceHostsOf(const DevServiceProcess& service);
// The same with the site on the primary host, where the service publishes
// its update manifest and download page.
ServiceHosts siteHostsOf(const DevServiceProcess& service);

}  // namespace orvantis::testing
