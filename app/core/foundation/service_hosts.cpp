/*
 * Copies the build settings' host constants into lower-case strings, making a new set on each
 * call.
 */
#include "app/core/foundation/service_hosts.h"

#include "app/core/build_settings/build_settings.h"

namespace orvantis {
namespace {

QString authority(std::string_view setting) {
  // The length is passed explicitly because a string_view need not end in a null character.
  return QString::fromUtf8(setting.data(), static_cast<qsizetype>(setting.size())).toLower();
}

}  // namespace

ServiceHosts builtInServiceHosts() {
  return {.primary = authority(build_settings::kPrimaryApiHost),
          .cdn = authority(build_settings::kCdnHost),
          .subscription = authority(build_settings::kSubscriptionHost),
          .siteDomain = authority(build_settings::kSiteDomain)};
}

}  // namespace orvantis
