#pragma once
// A connect of the connection controller over the scripted plugin, with the
// ad blocking settings stored as the test says: what it started, or why not.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "app/core/adblock/adblock_settings.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/vpn/vpn_controller.h"
#include "tests/app/core/vpn/sample_servers.h"
#include "tests/app/core/vpn/scripted_core_platform.h"
#include "tests/support/event_loop_waits.h"

namespace orvantis::adblock::testing {

struct ConnectOutcome {
  vpn::VpnSnapshot snapshot;
  std::vector<vpn::StartRequest> starts;
};

// `stored`: the preference's value; none leaves it out. `elevated` chooses
// tunnel mode, whose built-in adapter then fails, so that the tun2socks
// fallback starts too.
inline ConnectOutcome ConnectWithStored(const std::optional<QJsonValue>& stored, bool elevated = false) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("preferences.json"));
  if (stored) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(QJsonObject{{QString::fromLatin1(kAdBlockPreferenceKey), *stored}}).toJson());
  }
  PreferencesStore preferences(path);
  vpn::testing::ScriptedCorePlatform platform;
  platform.elevated = elevated;
  platform.holdStarts();
  vpn::VpnController controller(preferences, platform);
  QCoro::waitFor(controller.ready());
  controller.setSubscription(vpn::testing::kAmsterdam);
  controller.connect();
  orvantis::testing::spinUntil([&] {
    return platform.startCalls > 0 ||
           (controller.snapshot().state == vpn::VpnState::off && controller.snapshot().error);
  });
  const vpn::VpnSnapshot snapshot = controller.snapshot();
  if (platform.startCalls > 0) {
    if (elevated) {
      platform.answerStart("NATIVE_TUN_START_FAILED");
      orvantis::testing::spinUntil([&] { return platform.startCalls > 1; });
    }
    platform.answerStart();
    QCoro::waitFor(controller.disconnect());
  }
  return {snapshot, platform.starts};
}

}  // namespace orvantis::adblock::testing
