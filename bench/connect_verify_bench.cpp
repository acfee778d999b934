// Prints how long a connect takes until the tunnel is verified: the real
// plugin starts the real core in proxy mode to a VLESS server on loopback,
// and the connection counts as up once a request passed through it. Not a
// test: it asserts nothing.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/core/foundation/preferences_store.h"
#include "app/core/vpn/plugin_vless_platform.h"
#include "app/core/vpn/vpn_controller.h"
#include "host/plugin_host.h"
#include "tests/app/core/probes/check_endpoint.h"
#include "tests/app/core/probes/core_fixture.h"
#include "tests/support/loopback_vless_server.h"

namespace {

using namespace orvantis;
using namespace std::chrono_literals;

constexpr int kRounds = 5;

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The plugin points the desktop's proxy settings at the core: keep them in a file of the run's own.
  qputenv("GSETTINGS_BACKEND", "keyfile");
  QTemporaryDir folder;
  qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());
  testing::LoopbackVlessServer server(folder.path().toStdString());
  probes::testing::CheckEndpoint endpoint;
  host::PluginHost host;
  QString error;
  if (!server.ready() || !host.loadPlugin(QStringLiteral(ORVANTIS_PLUGIN_FILE),
                                          "TesselVlessPluginRegisterWithRegistrar", &error)) {
    std::fprintf(stderr, "connect_verify_bench: set-up failed %s\n", error.toStdString().c_str());
    return 1;
  }
  PreferencesStore preferences(folder.filePath(QStringLiteral("preferences.json")));
  preferences.setString(QStringLiteral("orvantis.windows.mode"), QStringLiteral("proxy"));
  vpn::PluginVlessPlatform platform(host);
  vpn::VpnController controller(preferences, platform);
  QCoro::waitFor(controller.ready());
  controller.setConnectivityCheckUrl(endpoint.url().toString());
  controller.setSubscription(QStringLiteral("vless://%1@127.0.0.1:%2?encryption=none&type=tcp#Bench")
                                 .arg(QString::fromLatin1(testing::LoopbackVlessServer::kUserId))
                                 .arg(server.port()));

  std::vector<qint64> times;
  for (int round = 0; round < kRounds; ++round) {
    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(controller.connect());
    const bool up = probes::testing::spinUntil([&] { return controller.snapshot().state == vpn::VpnState::on; }, 30s);
    const qint64 elapsed = clock.elapsed();
    QCoro::waitFor(controller.disconnect());
    if (!up) {
      std::fprintf(stderr, "connect_verify_bench: round %d never reached on\n", round + 1);
      return 1;
    }
    times.push_back(elapsed);
  }
  std::sort(times.begin(), times.end());
  std::printf("connect to verified on (proxy mode, loopback): %d rounds, median %lld ms, best %lld ms, worst %lld ms\n",
              kRounds, static_cast<long long>(times[times.size() / 2]), static_cast<long long>(times.front()),
              static_cast<long long>(times.back()));
  return 0;
}
