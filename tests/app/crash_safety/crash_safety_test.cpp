// Crash safety of the program in proxy mode. Killed (SIGKILL) while connected,
// and at random moments of connecting and disconnecting, its next start finds
// the user's own system proxy back, no core and no core configuration of the
// killed run left, its preferences and cookie jar loading, and the person
// still signed in.
//
// The program runs as a child with the real plugin and core next to it, the
// local service on loopback where the dev build looks for it, a private
// Secret Service and GNOME proxy settings in a key file of the test's own.
// Its state is seeded beforehand with the real account code on the program's
// own preferences file and protected store; it then connects by itself.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/core/foundation/text_digest.h"
#include "plugin/platform/system_proxy.h"
#include "tests/app/core/account/account_run.h"
#include "tests/app/core/api/settle.h"
#include "tests/app/core/secrets/plugin_secrets.h"
#include "tests/app/outside/demo_service.h"
#include "tests/app/outside/outside_view.h"
#include "tests/app/crash_safety/program_run.h"
#include "tests/support/loopback_http_server.h"
#include "tests/tools/devservice/service_control.h"

namespace orvantis::testing {
namespace {

using namespace std::chrono_literals;

constexpr char kPage[] = "behind the tunnel";
constexpr char kSelectedServer[] = "demo-amsterdam";
constexpr char kLogin[] = "primary POST /api/v1/public/auth/login";
constexpr char kSessionCheck[] = "primary GET /api/v1/public/auth/me";
// The program's debug line once its connection state is restored from the
// preferences, after the plugin registered (and cleaned up).
constexpr char kRestoredLine[] = "mode: ";

// Random moments: after the start while connecting (connected after about
// 1.5 s here; the span reaches past that), and after the polite stop request
// while disconnecting (an orderly quit takes about 1.4 s).
constexpr int kRounds = 6;
constexpr std::chrono::milliseconds kConnectSpan = 2500ms;
constexpr std::chrono::milliseconds kDisconnectSpan = 1500ms;

// A proxy "the user" set before the program ever ran, easy to recognise.
platform::ProxySettings usersOwnProxy() {
  return {{"mode", "'manual'"},
          {"ignore-hosts", "['localhost', 'printer.users-own.test']"},
          {"http.host", "'proxy.users-own.test'"},
          {"http.port", "3128"},
          {"https.host", "'proxy.users-own.test'"},
          {"https.port", "3128"},
          {"socks.host", "'socks.users-own.test'"},
          {"socks.port", "1080"}};
}

unsigned crashSeed() {
  const char* given = std::getenv("ORVANTIS_CRASH_SEED");
  return given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : 20260511u;
}

// What the program keeps: its preferences file (main.cpp) and the account
// side's folders, both under the application data folder of "Orvantis".
struct ProgramFiles {
  shell::AccountSetup build = shell::AccountSetup::fromBuildSettings();
  AccountFiles account{
      QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/preferences.json"),
      build.cookieFolder};
};

ProgramFiles programFiles() {
  QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
  QCoreApplication::setApplicationName(QStringLiteral("Orvantis"));
  return {};
}

// Everything the program meets outside itself, set up once.
struct World {
  ProgramFiles files = programFiles();
  std::filesystem::path root = freshFolder(QStringLiteral("crash-safety")).toStdString();
  // The program's TMPDIR: its core configurations land here.
  std::filesystem::path programTemp = root / "program-tmp";
  LoopbackHttpServer web{kPage};
  DemoService service{files.build, root / "servers"};
  // The protected store through the plugin, loaded here once before the
  // program first runs: a plugin cleans up what a killed run left when it
  // registers, and the cleaning under test is the program's own.
  PluginSecrets plugin;
  secrets::StorageHealth health;
  secrets::SecretContext secrets{plugin.store(), health};
  std::optional<platform::ProxySettings> usersOwn;
  QString selectedLink;
  QStringList credentials;  // the servers' user ids
  std::chrono::milliseconds now{0};
  int runs = 0;

  std::unique_ptr<AccountRun> accountRun() {
    return std::make_unique<AccountRun>(files.build.settings, files.build.hosts, secrets, files.account, &now);
  }

  // Signs in, picks the server and proxy mode: what a person would have done
  // in the window before the program was killed.
  std::string seed() {
    if (std::string problem = service.problem(); !problem.empty()) return problem;
    if (!web.listening() || !plugin.loaded()) return "the web server or the plugin is missing";
    std::filesystem::create_directories(programTemp);
    for (const auto& [name, id] : service.userIds()) credentials << QString::fromStdString(id);
    if (!platform::WriteSystemProxy(usersOwnProxy())) return "the user's own proxy could not be set";
    usersOwn = platform::ReadSystemProxy();

    const std::unique_ptr<AccountRun> run = accountRun();
    if (!settle(run->controller.signIn(QString::fromLatin1(kDemoEmail), QString::fromLatin1(kDemoPassword)))) {
      return "the demo account did not sign in";
    }
    const auto server = service.userIds().find(kSelectedServer);
    if (server == service.userIds().end()) return "no server " + std::string(kSelectedServer) + " in the demo data";
    const QString selectedId = QString::fromStdString(server->second);
    for (const links::ShareLinkEntry& profile : run->vpn.profiles()) {
      if (QString::fromStdString(profile.url).contains(selectedId)) selectedLink = QString::fromStdString(profile.url);
    }
    if (selectedLink.isEmpty()) return "the subscription has no server " + std::string(kSelectedServer);
    settle(run->vpn.select(selectedLink));
    // Chosen outright: run by root the program counts as elevated and would
    // take tunnel mode.
    run->preferences.setString(QStringLiteral("orvantis.windows.mode"), QStringLiteral("proxy"));
    settle(run->vpn.subscriptionStored());
    return {};
  }
};

class CrashSafetyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!inPrivateSecretService()) return;
    world_ = new World();
    problem_ = world_->seed();
  }
  static void TearDownTestSuite() { delete std::exchange(world_, nullptr); }

  void SetUp() override {
    ASSERT_TRUE(inPrivateSecretService()) << "run through with_secret_service.sh, never against the user's keyring";
    ASSERT_EQ(problem_, "");
  }

  ServiceControl control() const { return ServiceControl(world_->service.process()); }

  // With `autoconnect` the program connects by itself once its account load
  // approved the stored subscription.
  std::unique_ptr<ProgramRun> start(bool autoconnect) {
    PreferencesStore(world_->files.account.preferences).setBool(QStringLiteral("orvantis.autoconnect"), autoconnect);
    const std::filesystem::path errors = world_->root / ("run-" + std::to_string(++world_->runs) + ".stderr");
    return std::make_unique<ProgramRun>(ORVANTIS_PROGRAM, world_->programTemp, errors);
  }

  // Connected in proxy mode: the system proxy points at a core the program
  // started, and a request through it reaches the web server over the tunnel.
  void expectConnected(ProgramRun& run) {
    std::optional<LocalProxy> proxy;
    ASSERT_TRUE(WaitUntil([&] { return (proxy = localProxyInEffect()).has_value(); }, 30s)) << run.errorOutput();
    EXPECT_EQ(fetchThroughHttpProxy(proxy->httpPort, world_->web.port()), kPage);
    const std::vector<pid_t> cores = processesUsing(world_->programTemp);
    const std::vector<pid_t> children = ChildPidsOf(run.pid());
    EXPECT_TRUE(std::any_of(cores.begin(), cores.end(), [&](pid_t core) {
      return std::find(children.begin(), children.end(), core) != children.end();
    })) << "the core is the program's child";
  }

  // Files in the program's temporary folder that hold a server's credentials.
  QStringList configurationsLeft() const {
    return filesContaining(QString::fromStdString(world_->programTemp.string()), world_->credentials);
  }

  // The next start after a kill, checked before it could connect (it does
  // not connect by itself), then quit politely; then the account side is
  // built again as the program would build it.
  void expectCleanNextStart() {
    const int sessionChecks = control().count(kSessionCheck, 200);
    const std::unique_ptr<ProgramRun> next = start(false);
    ASSERT_TRUE(next->waitForOutput(kRestoredLine, 30s)) << next->errorOutput();
    EXPECT_NE(next->errorOutput().find(std::string(kRestoredLine) + "proxy"), std::string::npos)
        << "the proxy mode of its preferences:\n" << next->errorOutput();
    EXPECT_EQ(platform::ReadSystemProxy(), world_->usersOwn) << "the user's own proxy is back";
    EXPECT_EQ(processesUsing(world_->programTemp), std::vector<pid_t>{}) << "a core of the killed run still runs";
    EXPECT_EQ(configurationsLeft(), QStringList{}) << "a core configuration of the killed run is left";
    {
      PreferencesStore preferences(world_->files.account.preferences);
      EXPECT_EQ(preferences.keptAsidePath(), QString()) << "the preferences file was damaged";
      EXPECT_EQ(preferences.getString(QStringLiteral("orvantis.server.selectedDigest")), textDigest(world_->selectedLink));
      EXPECT_EQ(preferences.getString(QStringLiteral("orvantis.server.selected")), std::nullopt)
          << "the share link itself, with its credential, is never stored";
    }
    EXPECT_TRUE(WaitUntil([&] { return control().count(kSessionCheck, 200) > sessionChecks; }, 30s))
        << "its account load did not get through with the stored session:\n" << next->errorOutput();

    ASSERT_TRUE(next->signal(SIGTERM));
    const std::optional<int> status = next->waitForExit(30s);
    ASSERT_TRUE(status) << "no orderly quit";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;

    const int logins = control().count(kLogin);
    const std::unique_ptr<AccountRun> account = world_->accountRun();
    settle(account->controller.build());
    ASSERT_EQ(account->controller.view().phase, account::AccountView::Phase::data);
    ASSERT_TRUE(account->controller.view().data.user) << "signed out";
    EXPECT_EQ(account->controller.view().data.user->email, QString::fromLatin1(kDemoEmail));
    EXPECT_EQ(control().count(kLogin), logins) << "signed in again instead of using the stored session";
  }

  static World* world_;
  static std::string problem_;
};

World* CrashSafetyTest::world_ = nullptr;
std::string CrashSafetyTest::problem_;

TEST_F(CrashSafetyTest, KilledWhileConnectedTheNextStartFindsNothingLeftAndTheSessionKept) {
  const std::unique_ptr<ProgramRun> first = start(true);
  ASSERT_NO_FATAL_FAILURE(expectConnected(*first));
  const std::vector<pid_t> cores = processesUsing(world_->programTemp);
  ASSERT_TRUE(first->kill());

  // The kill left work for the next start: the proxy points at the dead
  // core and its configuration is still there.
  EXPECT_TRUE(localProxyInEffect());
  EXPECT_NE(configurationsLeft(), QStringList{});
  // The core goes with the program.
  EXPECT_TRUE(WaitUntil([&] { return std::none_of(cores.begin(), cores.end(), ProcessIsRunning); }, 10s));

  expectCleanNextStart();
}

TEST_F(CrashSafetyTest, ASecondStartHandsOverAndLeavesTheConnectionAlone) {
  const std::unique_ptr<ProgramRun> first = start(true);
  ASSERT_NO_FATAL_FAILURE(expectConnected(*first));
  const std::optional<platform::ProxySettings> connected = platform::ReadSystemProxy();

  const std::unique_ptr<ProgramRun> second = start(false);
  const std::optional<int> ended = second->waitForExit(15s);
  ASSERT_TRUE(ended) << second->errorOutput();
  EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << second->errorOutput();
  EXPECT_TRUE(first->waitForOutput("a second start handed over", 5s)) << first->errorOutput();
  EXPECT_EQ(platform::ReadSystemProxy(), connected) << "the second start touched the running connection";
  ASSERT_NO_FATAL_FAILURE(expectConnected(*first));

  ASSERT_TRUE(first->signal(SIGTERM));
  ASSERT_TRUE(first->waitForExit(30s)) << first->errorOutput();
  EXPECT_EQ(platform::ReadSystemProxy(), world_->usersOwn) << "the user's own proxy is back";
}

// The program changes the system proxy in one write, but a run of an earlier
// version, or another tool, may have left it half ours and half the user's:
// the next start still gives the user's back.
TEST_F(CrashSafetyTest, ProxySettingsLeftHalfChangedAreGivenBack) {
  struct Case {
    const char* name;
    std::vector<std::string> usersValues;  // the rest stays as the killed run set it
  };
  for (const Case& c : {Case{"only the hosts to leave alone given back", {"ignore-hosts"}},
                        Case{"the hosts given back, not the ports", {"http.host", "https.host", "socks.host"}}}) {
    SCOPED_TRACE(c.name);
    {
      const std::unique_ptr<ProgramRun> run = start(true);
      ASSERT_NO_FATAL_FAILURE(expectConnected(*run));
      ASSERT_TRUE(run->kill());
    }
    std::optional<platform::ProxySettings> halfChanged = platform::ReadSystemProxy();
    ASSERT_TRUE(halfChanged);
    for (const std::string& name : c.usersValues) (*halfChanged)[name] = world_->usersOwn->at(name);
    ASSERT_TRUE(platform::WriteSystemProxy(*halfChanged));
    ASSERT_NE(platform::ReadSystemProxy(), world_->usersOwn);
    ASSERT_NO_FATAL_FAILURE(expectCleanNextStart());
  }
}

TEST_F(CrashSafetyTest, KilledAtRandomMomentsOfConnectingAndDisconnecting) {
  const unsigned seed = crashSeed();
  std::cout << "crash moments from seed " << seed << " (set ORVANTIS_CRASH_SEED to choose another)\n";
  RecordProperty("seed", static_cast<int>(seed));
  std::mt19937 random(seed);
  for (int round = 0; round < kRounds; ++round) {
    const bool disconnecting = round % 2 == 1;
    std::uniform_int_distribution<int> moments(0, int((disconnecting ? kDisconnectSpan : kConnectSpan).count()));
    const std::chrono::milliseconds moment(moments(random));
    SCOPED_TRACE("round " + std::to_string(round) + ": killed " + std::to_string(moment.count()) + " ms after " +
                 (disconnecting ? "the stop request" : "the start"));
    {
      const std::unique_ptr<ProgramRun> run = start(true);
      if (disconnecting) {
        ASSERT_NO_FATAL_FAILURE(expectConnected(*run));
        ASSERT_TRUE(run->signal(SIGTERM));
      }
      std::this_thread::sleep_for(moment);
      run->kill();
    }
    ASSERT_NO_FATAL_FAILURE(expectCleanNextStart());
  }
}

}  // namespace
}  // namespace orvantis::testing
