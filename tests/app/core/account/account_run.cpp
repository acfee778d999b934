/*
 * Builds an account run out of its parts and prepares the settings that its subscription downloads
 * work with. The settings, hosts and preferences passed to the constructor feed the API client,
 * the VPN controller and the downloads, and these in turn go to the account controller. The clock
 * is kept as a pointer and read on each call, so the pointed-to value must outlive the run.
 */
#include "tests/app/core/account/account_run.h"

#include "app/core/account/device_identity.h"
#include "app/core/catalogue/parse_profiles.h"
#include "app/core/security_boundaries/served_link.h"
#include "tests/app/core/api/settle.h"

namespace orvantis::testing {
namespace {

// One device for every run: the plan counts devices by this id.
constexpr const char* kSuiteHwid = "c3VpdGUtZGV2aWNlLWlkMA";

ServiceHosts catalogueHosts(const api::ApiSettings& settings) {
  return {settings.primaryHost, settings.cdnHost};
}

account::SubscriptionDownload::Setup downloadSetup(const api::ApiSettings& settings,
                                                   const ServiceHosts& hosts, PreferencesStore& preferences,
                                                   api::OrvantisApi& api, std::chrono::milliseconds* now) {
  const ServiceHosts servers = catalogueHosts(settings);
  // Stored before the identity headers are built below. With no kept id, deviceIdentityHeaders
  // makes one up and stores it, and a run on a new folder would then count as another device.
  preferences.setString(QString::fromLatin1(account::kHwidPreference), QString::fromLatin1(kSuiteHwid));
  return {.settings = settings,
          .hosts = hosts,
          .localServiceHosts = security::localServiceHosts(hosts, settings.primaryHost),
          .identity = account::deviceIdentityHeaders(
              preferences, {QStringLiteral("Debian GNU/Linux 12 (bookworm)"), {}, QString::fromUtf8(kSuiteComputerName),
                            QStringLiteral("Linux")}),
          .importable = [servers](const QString& text) {
            // The hosts are captured by copy because this callback outlives the local variable.
            return catalogue::canImportSubscription(text.toStdString(), servers);
          },
          .api = &api,
          .clock = [now] { return *now; }};
}

}  // namespace

AccountFiles AccountFiles::in(const QString& folder) {
  return {folder + QStringLiteral("/preferences.json"), folder + QStringLiteral("/cookies")};
}

// Members are built in the order the struct declares them, not in the order written here.
// downloadSetup writes to preferences and takes the address of api, so both must stay declared
// before downloads.
AccountRun::AccountRun(const api::ApiSettings& settings, const ServiceHosts& hosts,
                       secrets::SecretContext& secrets, const AccountFiles& files, std::chrono::milliseconds* now)
    : preferences(files.preferences),
      cookieStorage(secrets, files.cookieFolder),
      jar(cookieStorage),
      cookieManager(jar, secrets.health),
      cookies(cookieManager),
      api(settings, cookies, [now] { return *now; }),
      vpn(preferences, platform, {}, catalogueHosts(settings), &secrets),
      downloads(downloadSetup(settings, hosts, preferences, api, now)),
      controller({.api = api,
                  .vpn = vpn,
                  .preferences = preferences,
                  .secrets = secrets,
                  .downloads = downloads,
                  .startupGate = gate,
                  .hosts = hosts}) {
  // Waits until the VPN controller is ready, so that callers never see a run whose VPN side is
  // still starting.
  settle(vpn.ready());
}

AccountRun::~AccountRun() = default;

}  // namespace orvantis::testing
