/*
 * Converts the host settings compiled into the build to lower-case text, the form that the
 * case-sensitive comparisons in UrlPolicy need.
 */
#include "app/core/security_boundaries/service_hosts.h"

#include "app/core/build_settings/build_settings.h"

namespace orvantis::security {
namespace {

QString authority(std::string_view setting) {
  return QString::fromUtf8(setting.data(), static_cast<qsizetype>(setting.size())).toLower();
}

}  // namespace

ServiceHosts builtInServiceHosts() {
  // Filled by position, so the order must follow the fields of ServiceHosts.
  return {authority(build_settings::kSubscriptionHost), authority(build_settings::kCdnHost),
          authority(build_settings::kSiteDomain)};
}

}  // namespace orvantis::security
