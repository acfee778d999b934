#include "tests/app/core/api/service_settings.h"

namespace orvantis::testing {
namespace {

// A role missing from the start line gives an empty host, not an error.
QString hostOf(const DevServiceProcess& service, const char* role) {
  return QString::fromStdString(service.startLine().value(role, ""));
}

}  // namespace

api::ApiSettings apiSettingsOf(const DevServiceProcess& service, std::chrono::milliseconds timeout) {
  api::ApiSettings settings;
  settings.primaryHost = hostOf(service, "primary");
  settings.cdnHost = hostOf(service, "cdn");
  settings.serviceDomain = QStringLiteral("orvantis.test");
  settings.sealingPublicKey = service.sealingPublicKey();
  settings.extraCaFile = QString::fromStdString(service.caPath());
  // One limit serves both phases, so a short timeout shortens connecting and waiting alike.
  settings.connectTimeout = timeout;
  settings.receiveTimeout = timeout;
  return settings;
}

ServiceHosts serviceHostsOf(const DevServiceProcess& service) {
  return {.cdn = hostOf(service, "cdn"), .subscription = hostOf(service, "subscription"), .siteDomain = QStringLiteral("orvantis.test")};
}

ServiceHosts siteHostsOf(const DevServiceProcess& service) {
  ServiceHosts hosts = serviceHostsOf(service);
  hosts.primary = hostOf(service, "primary");
  hosts.siteDomain = hosts.primary;
  return hosts;
}

}  // namespace orvantis::testing
