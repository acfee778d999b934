// The Windows full tunnel's handover under Wine: real processes (a stand-in
// tun2socks.exe that records how it was started and runs until it is
// ended), real undo journals, and a recording fake of the network and the
// route table, which Wine cannot change (no adapters, no route rows). The
// fake "creates" the tun2socks adapter once the stand-in has started, and
// moves the way to the internet onto an adapter once capture rows point
// there.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plugin/engine/windows_tunnel_handover.h"
#include "plugin/platform/route_journal.h"
#include "tests/plugin/system/log_files.h"
#include "tests/plugin/windows/process_checks.h"

namespace orvantis::engine {
namespace {

using native_diagnostics::testing::ReadFile;
using native_diagnostics::testing::ReadLines;
using native_diagnostics::testing::TempFolder;
using namespace std::chrono_literals;

// The first part lands in the top byte, so Ip(192, 0, 2, 1) is 0xC0000201, whatever the byte order
// in memory.
constexpr std::uint32_t Ip(unsigned a, unsigned b, unsigned c, unsigned d) { return a << 24 | b << 16 | c << 8 | d; }

// The expected rows and FakeNetwork::BestRouteTo spell these indexes out in text ("if 4", "if 31",
// "if 41"); a changed number has to be changed there too.
constexpr std::uint32_t kPhysicalIndex = 4;
constexpr std::uint32_t kTun2SocksIndex = 31;
constexpr std::uint32_t kBuiltInIndex = 41;
constexpr int kSocksPort = 10808;

// The outbounds are pasted in as they are, so they must be a complete JSON array. The one inbound
// is a SOCKS port on loopback, the port tun2socks is later told to use.
std::string Config(const std::string& outbounds) {
  return R"({"log": {"loglevel": "warning"}, "inbounds": [{"tag": "in_proxy", "protocol": "socks", "listen": "127.0.0.1", "port": )" +
         std::to_string(kSocksPort) + R"(}], "outbounds": )" + outbounds + "}";
}
const std::string kConfig =
    Config(R"([{"protocol": "vless", "settings": {"vnext": [{"address": "203.0.113.7", "port": 443}]}}])");

// A path that cannot be examined counts as absent.
bool Exists(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

// The route table as a list of exact rows; every call logged.
class FakeTable final : public platform::RouteTable {
 public:
  // The call is logged before it is judged, so refused and repeated adds show in calls too.
  // Refusal is checked first and leaves rows untouched.
  platform::RouteResult Add(const platform::RouteRow& row) override {
    const std::string text = platform::RouteRowText(row);
    calls.push_back("add " + text);
    if (std::find(refused.begin(), refused.end(), text) != refused.end()) {
      return {platform::RouteError::kAccessDenied, 5};
    }
    // 5010 is ERROR_OBJECT_ALREADY_EXISTS, and 1168 in Remove is ERROR_NOT_FOUND, so the fake
    // pairs error and system code as Windows does.
    if (Exists(row)) return {platform::RouteError::kExists, 5010};
    rows.push_back(text);
    return {};
  }
  // Rows are matched by their whole text: the same destination with another metric or interface is
  // a different row and is not removed.
  platform::RouteResult Remove(const platform::RouteRow& row) override {
    const std::string text = platform::RouteRowText(row);
    calls.push_back("remove " + text);
    const auto found = std::find(rows.begin(), rows.end(), text);
    if (found == rows.end()) return {platform::RouteError::kNotFound, 1168};
    rows.erase(found);
    return {};
  }
  bool Exists(const platform::RouteRow& row) override {
    return std::find(rows.begin(), rows.end(), platform::RouteRowText(row)) != rows.end();
  }
  bool Holds(const std::string& text) const { return std::find(rows.begin(), rows.end(), text) != rows.end(); }

  // Kept in the order of adding, and tests compare the whole vector, so the order in which the
  // handover adds rows is part of what they check.
  std::vector<std::string> rows;
  std::vector<std::string> calls;
  std::vector<std::string> refused;  // Add answers "access denied" for these
};

class FakeNetwork final : public platform::WindowsNetwork {
 public:
  FakeNetwork(FakeTable& table, std::filesystem::path tun2socksRecord)
      : table_(table), tun2socksRecord_(std::move(tun2socksRecord)) {}

  // The destination is only logged. A missing gateway wins over the rest; then comes the tun2socks
  // adapter, then the built-in one, and the physical gateway answers when neither has taken over.
  std::optional<platform::BestRoute> BestRouteTo(std::uint32_t destination) override {
    calls.push_back("best route " + platform::Ipv4AddressText(destination));
    if (!gateway) return std::nullopt;
    if (routeMoves && table_.Holds("4 0.0.0.0/1 via 10.0.85.1 if 31 metric 1")) {
      return platform::BestRoute{kTun2SocksIndex, kTunnelGateway};
    }
    // The core adds its own capture routes, which this table does not see, so the adapter being
    // there stands for them. That makes a leftover adapter hide the real gateway as well.
    if (routeMoves && builtInShown) return platform::BestRoute{kBuiltInIndex, 0};
    return gateway;
  }
  std::optional<platform::Adapter> FindAdapter(std::string_view name) override {
    if (name == platform::kTun2SocksAdapterName && createsTun2SocksAdapter && Exists(tun2socksRecord_)) {
      return platform::Adapter{0x31, kTun2SocksIndex};
    }
    if (name == kBuiltInAdapterName) {
      // The vanishing point is compared with the count before this look, the appearing point with
      // the count after it. With builtInAfterLooks at 2, looks one and two find nothing and the
      // third finds the adapter. The test for >= 0 is needed because a count is greater than -1
      // from the first look on.
      if (builtInLooks++ >= builtInVanishesAt)
        builtInShown = false;
      else if (builtInLooks > builtInAfterLooks && builtInAfterLooks >= 0)
        builtInShown = true;
      if (builtInShown) return platform::Adapter{0x41, kBuiltInIndex};
    }
    return std::nullopt;
  }
  platform::NetworkResult AddAddress(const platform::Adapter& adapter, std::uint32_t address, int prefix) override {
    calls.push_back("address " + platform::Ipv4AddressText(address) + "/" + std::to_string(prefix) + " on " +
                    std::to_string(adapter.index));
    // The call was logged above even when it is set to fail, so a log entry means "asked for", not
    // "done".
    return addressFails ? platform::NetworkResult{platform::NetworkError::kAccessDenied, 5} : platform::NetworkResult{};
  }
  platform::NetworkResult SetInterfaceMetric(const platform::Adapter& adapter, std::uint32_t metric) override {
    calls.push_back("metric " + std::to_string(metric) + " on " + std::to_string(adapter.index));
    return {};
  }
  std::vector<std::uint32_t> DnsServers(std::uint32_t interfaceIndex) override {
    // Only the physical interface has name servers; asking with another index gives an empty list
    // and so no bypass row for them.
    return interfaceIndex == kPhysicalIndex ? systemDns : std::vector<std::uint32_t>{};
  }
  platform::NetworkResult SetDnsServers(std::string_view adapter, const std::vector<std::string>& servers,
                                        std::chrono::milliseconds) override {
    std::string call = "dns " + std::string(adapter);
    for (const std::string& server : servers) call += " " + server;
    calls.push_back(call);
    return dnsFails ? platform::NetworkResult{platform::NetworkError::kFailed, 1} : platform::NetworkResult{};
  }
  platform::NetworkResult ReleaseWintunAdapter(const std::filesystem::path& library, std::string_view name) override {
    calls.push_back("release " + library.filename().string() + " in " + library.parent_path().string() + " " +
                    std::string(name));
    // Only the adapter goes; rows that point at it stay in the table. The looks keep counting, so
    // the adapter can show again later, as a newly started core's would.
    builtInShown = false;
    return {};
  }

  // Unset, it stands for a machine with no way to the internet, and BestRouteTo then finds nothing
  // even when capture rows are there.
  std::optional<platform::BestRoute> gateway = platform::BestRoute{kPhysicalIndex, Ip(192, 0, 2, 1)};
  std::vector<std::uint32_t> systemDns{Ip(192, 168, 1, 1)};
  bool createsTun2SocksAdapter = true;
  bool routeMoves = true;
  bool addressFails = false;
  bool dnsFails = false;
  int builtInAfterLooks = 2;  // the core's adapter shows at this look; -1: never
  int builtInLooks = 0;
  // Far beyond the number of looks a test makes, so the adapter stays until a test sets a nearer
  // one.
  int builtInVanishesAt = 1 << 30;  // the look from which it is gone
  bool builtInShown = false;
  std::vector<std::string> calls;

 private:
  // A reference, so the table must outlive this object, and a test that wants an empty table has
  // to assign to the same object.
  FakeTable& table_;
  const std::filesystem::path tun2socksRecord_;
};

// Whether the stand-in at `program` still runs: it holds its ".alive" file
// open without sharing for as long as it does.
bool StandInRuns(const std::filesystem::path& program) {
  const std::wstring alive = program.wstring() + L".alive";
  const HANDLE file = CreateFileW(alive.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    // Closed at once: this handle shares nothing either and would get in the way of the next one
    // to open the file.
    CloseHandle(file);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

// Waits a little for a process that was just ended to let go of its files.
bool StandInEnds(const std::filesystem::path& program) {
  // 100 tries of 50 ms give it about five seconds.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!StandInRuns(program)) return true;
    Sleep(50);
  }
  return false;
}

// Public, for the cases' own arrangements.
class WindowsTunnelTest : public ::testing::Test {
 public:
  WindowsTunnelTest() {
    std::filesystem::create_directories(install_.path);
    std::filesystem::create_directories(state_.path);
  }

  void PlantTun2Socks(const char* standIn = "orvantis_standin_tun2socks.exe") {
    // copy_file without options throws when the target exists, so a test that plants twice must
    // remove the first copy.
    std::filesystem::copy_file(testing::ProgramFolder() / standIn, tun2socks_);
  }

  WindowsTunnelSetup Setup(TunnelBackend backend) {
    WindowsTunnelSetup setup{.backend = backend,
                             .bypass = {{Ip(198, 51, 100, 0), 24}},
                             .ports = {[](int) { return true; }, [] { return 20000; }},
                             .installFolders = {install_.path},
                             .coreFolder = core_,
                             .stateFolder = state_.path,
                             .start = platform::StartProcess};
    // Short steps between looks keep the waits brief; the deadlines stay as they are unless a test
    // sets them.
    setup.timings.poll = 20ms;
    return setup;
  }

  std::string Args() const { return ReadFile(tun2socks_.wstring() + L".args"); }
  std::filesystem::path Journal() const { return platform::RouteJournalPath(state_.path); }

  // Nothing of a failed or released start is left behind.
  void ExpectNothingLeft() {
    EXPECT_EQ(table_.rows, std::vector<std::string>{});
    EXPECT_FALSE(Exists(Journal()));
    // Some cases take the program away or never start it, so there may be nothing to wait for. The
    // wait is needed otherwise, since an ended process lets go of its files a little later.
    if (Exists(tun2socks_)) {
      EXPECT_TRUE(StandInEnds(tun2socks_));
    }
  }

  // The order of the members counts: the paths are built from the folders, and network_ takes
  // table_ and tun2socks_, so those must come first.
  const TempFolder install_;
  const TempFolder state_;
  const std::filesystem::path tun2socks_ = install_.path / "tun2socks.exe";
  const std::filesystem::path core_ = install_.path / "xray";
  FakeTable table_;
  FakeNetwork network_{table_, tun2socks_.wstring() + L".args"};
  std::atomic<bool> active_{true};
  std::string config_ = kConfig;
};

TEST_F(WindowsTunnelTest, Tun2SocksStartRoutesAroundAndIntoTheAdapterAndReleaseTakesItAllBack) {
  PlantTun2Socks();
  WindowsTunnelHandover handover(network_, table_, Setup(TunnelBackend::kTun2Socks));

  const std::optional<CoreRunConfig> run = handover.Prepare(kConfig);
  ASSERT_TRUE(run) << handover.Problem();
  EXPECT_EQ(run->servingPorts, std::vector<int>{kSocksPort});
  // kConfig has no "api" section, so finding one shows that Prepare hands back an extended
  // configuration and not its input.
  EXPECT_NE(run->text.find("\"api\""), std::string::npos);
  EXPECT_FALSE(Exists(tun2socks_.wstring() + L".args"));  // nothing starts before Engage

  ASSERT_TRUE(handover.Engage(active_)) << handover.Problem();
  const std::string args = Args();
  const std::string expected =
      " --device tessel_vless_tun --proxy socks5://127.0.0.1:" + std::to_string(kSocksPort) + " --loglevel info";
  // The path must open the command line, quoted or not: with a quote both positions are 1, without
  // one both are 0.
  EXPECT_EQ(args.find(tun2socks_.string()), args.find_first_not_of('"')) << args;
  EXPECT_TRUE(args.ends_with(expected)) << args;
  EXPECT_TRUE(StandInRuns(tun2socks_));
  // The server, the system's name server and the user's bypass network come first, through the
  // physical gateway. If the capture halves came before them, the tunnel's own connection to its
  // server would for a moment be sent into the tunnel. Two /1 rows cover the whole address space
  // and, being longer, win over a default route without replacing it.
  const std::vector<std::string> rows{"4 203.0.113.7/32 via 192.0.2.1 if 4 metric 1",
                                      "4 192.168.1.1/32 via 192.0.2.1 if 4 metric 1",
                                      "4 198.51.100.0/24 via 192.0.2.1 if 4 metric 1",
                                      "4 0.0.0.0/1 via 10.0.85.1 if 31 metric 1",
                                      "4 128.0.0.0/1 via 10.0.85.1 if 31 metric 1",
                                      "6 ::/1 via :: if 31 metric 1",
                                      "6 8000::/1 via :: if 31 metric 1"};
  EXPECT_EQ(table_.rows, rows);
  // The journal has the same rows in the same order, which is what lets a later start take them
  // back after a crash.
  EXPECT_EQ(ReadLines(Journal()), rows);
  const std::vector<std::string> changes{"address 10.0.85.2/24 on 31", "metric 1 on 31",
                                         "dns tessel_vless_tun 1.1.1.1 8.8.8.8"};
  std::vector<std::string> made;
  // The route is asked about again and again while waiting, so the number of those calls varies;
  // only the changes can be compared exactly.
  std::copy_if(network_.calls.begin(), network_.calls.end(), std::back_inserter(made),
               [](const std::string& call) { return call.rfind("best route", 0) != 0; });
  EXPECT_EQ(made, changes);
  // The last thing Engage does to the network is to ask where traffic goes now, after the address,
  // metric, name servers and rows are in place.
  EXPECT_EQ(network_.calls.back(), "best route 1.1.1.1");

  handover.Release();
  ExpectNothingLeft();
}

TEST_F(WindowsTunnelTest, BuiltInStartClearsWhatAKilledCoreLeftAndWaitsForTheCoresAdapter) {
  network_.builtInShown = true;  // a killed core's adapter with its capture halves
  table_.rows = {"4 0.0.0.0/1 via 0.0.0.0 if 41 metric 1", "4 128.0.0.0/1 via 0.0.0.0 if 41 metric 1"};
  WindowsTunnelHandover handover(network_, table_, Setup(TunnelBackend::kBuiltIn));

  const std::optional<CoreRunConfig> run = handover.Prepare(kConfig);
  ASSERT_TRUE(run) << handover.Problem();
  EXPECT_EQ(run->servingPorts, std::vector<int>{kSocksPort});
  // The fake's release does not touch the table, so Prepare must have removed both halves itself.
  EXPECT_EQ(table_.rows, std::vector<std::string>{});
  // The release has to come before the gateway is looked up: with the old adapter still there,
  // BestRouteTo would name index 41 as the way out, and the bypass row below would point into it.
  EXPECT_EQ(network_.calls.front(), "release wintun.dll in " + core_.string() + " orvantis");
  EXPECT_EQ(network_.calls.back(), "best route 8.8.8.8");

  ASSERT_TRUE(handover.Engage(active_)) << handover.Problem();
  // Only the user's bypass network is added here; the server and capture rows of the tun2socks way
  // are not.
  EXPECT_EQ(table_.rows, std::vector<std::string>{"4 198.51.100.0/24 via 192.0.2.1 if 4 metric 1"});
  EXPECT_EQ(network_.calls.back(), "best route 1.1.1.1");

  handover.Release();
  ExpectNothingLeft();
  // The adapter goes a few looks after the core.
  network_.builtInVanishesAt = network_.builtInLooks + 3;
  // With the vanishing point three looks ahead, three more looks still find the adapter and the
  // fourth does not. The count is then one past that point, so the check below fails if AfterCore
  // returns while the adapter is there.
  handover.AfterCore();
  EXPECT_GT(network_.builtInLooks, network_.builtInVanishesAt);
}

// Engage waits for the adapter and then for the route; a stop in either
// wait ends it long before any deadline, with everything taken back.
TEST_F(WindowsTunnelTest, StopDuringEachWaitEndsTheStartAtOnce) {
  const struct {
    const char* name;
    TunnelBackend backend;
    bool adapterAppears;
  } cases[] = {
      {"tun2socks, waiting for its adapter", TunnelBackend::kTun2Socks, false},
      {"tun2socks, waiting for the route", TunnelBackend::kTun2Socks, true},
      {"built-in, waiting for the core's adapter", TunnelBackend::kBuiltIn, false},
      {"built-in, waiting for the route", TunnelBackend::kBuiltIn, true},
  };
  PlantTun2Socks();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake takes this file as proof of a start, so one left by the case before would make the
    // adapter appear too early.
    std::filesystem::remove(tun2socks_.wstring() + L".args");
    network_.createsTun2SocksAdapter = c.adapterAppears;
    // 0 shows the adapter at the next look however many were counted before, so builtInLooks needs
    // no reset here.
    network_.builtInAfterLooks = c.adapterAppears ? 0 : -1;
    network_.builtInShown = false;
    // The route stays on the physical gateway, so a case whose adapter appears gets stuck in the
    // second wait.
    network_.routeMoves = false;
    WindowsTunnelSetup setup = Setup(c.backend);
    // With all three limits at 120 s, only the stop can end Engage within the time checked below.
    setup.timings.start = setup.timings.adapter = setup.timings.route = 120s;
    WindowsTunnelHandover handover(network_, table_, std::move(setup));
    ASSERT_TRUE(handover.Prepare(kConfig)) << handover.Problem();

    // A flag of its own for each case, since the stopper leaves it false.
    std::atomic<bool> active{true};
    std::thread stopper([&] {
      std::this_thread::sleep_for(500ms);
      active = false;
    });
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(handover.Engage(active));
    const auto took = std::chrono::steady_clock::now() - began;
    // Joined before the flag it writes to goes out of scope.
    stopper.join();
    EXPECT_LT(took, 60s);  // half the deadline it would otherwise have run into
    // A stop is not a failure, so there is no message for the user.
    EXPECT_EQ(handover.Problem(), "");
    ExpectNothingLeft();
  }
}

TEST_F(WindowsTunnelTest, ANewStartRemovesTheRowsACrashedRunLeft) {
  PlantTun2Socks();
  {
    WindowsTunnelHandover crashed(network_, table_, Setup(TunnelBackend::kTun2Socks));
    ASSERT_TRUE(crashed.Prepare(kConfig));
    ASSERT_TRUE(crashed.Engage(active_)) << crashed.Problem();
    // Gone without Release, as a killed plugin goes: the rows and the
    // journal stay (its tun2socks ends with its job).
  }
  // Three rows around the tunnel and four into it. They are still here because the handover's
  // destructor does not take them back.
  ASSERT_EQ(table_.rows.size(), 7u);
  ASSERT_EQ(ReadLines(Journal()).size(), 7u);
  EXPECT_TRUE(StandInEnds(tun2socks_));

  // The failure also proves the order: the leftovers are removed before the gateway is looked up,
  // so even a start that goes no further has cleaned up.
  network_.gateway = std::nullopt;  // this start fails, but only after the leftovers went
  WindowsTunnelHandover next(network_, table_, Setup(TunnelBackend::kTun2Socks));
  EXPECT_FALSE(next.Prepare(kConfig));
  EXPECT_EQ(table_.rows, std::vector<std::string>{});
  EXPECT_FALSE(Exists(Journal()));
}

TEST_F(WindowsTunnelTest, EachFailureSaysWhyAndLeavesNothingBehind) {
  const std::string log = "Подробности — в журнале %LOCALAPPDATA%\\orvantis\\native-diagnostics\\native-0.log";
  const struct {
    const char* name;
    TunnelBackend backend;
    // Runs after the defaults are restored and before the handover is built, so it can change the
    // fakes, the files, config_ and the setup alike.
    std::function<void(WindowsTunnelTest&, WindowsTunnelSetup&)> arrange;
    bool inPrepare;
    std::string problem;
  } cases[] = {
      {"no tun2socks.exe", TunnelBackend::kTun2Socks,
       [](WindowsTunnelTest& t, WindowsTunnelSetup&) { std::filesystem::remove(t.tun2socks_); }, true,
       "Не найден tun2socks.exe — полный туннель без него невозможен"},
      {"tun2socks.exe only in the current folder", TunnelBackend::kTun2Socks,
       [](WindowsTunnelTest& t, WindowsTunnelSetup& s) {
         // The search folder has no tun2socks.exe while the current folder does, so a search that
         // fell back to the current folder would find it and fail this case.
         s.installFolders = {t.state_.path};
         std::filesystem::current_path(t.install_.path);
       },
       true, "Не найден tun2socks.exe — полный туннель без него невозможен"},
      {"no gateway", TunnelBackend::kTun2Socks,
       [](WindowsTunnelTest& t, WindowsTunnelSetup&) { t.network_.gateway = std::nullopt; }, true,
       "Не удалось определить шлюз до интернета. Обычно это значит, что маршрут по умолчанию уже занят другим VPN — "
       "отключите его и повторите."},
      {"no gateway, built-in", TunnelBackend::kBuiltIn,
       [](WindowsTunnelTest& t, WindowsTunnelSetup&) { t.network_.gateway = std::nullopt; }, true,
       "Не удалось определить шлюз до интернета. Обычно это значит, что маршрут по умолчанию уже занят другим VPN — "
       "отключите его и повторите."},
      {"no server address", TunnelBackend::kTun2Socks,
       [](WindowsTunnelTest& t, WindowsTunnelSetup&) { t.config_ = Config(R"([{"protocol": "freedom"}])"); }, true,
       "В конфигурации не найден адрес сервера"},
      {"server name that does not resolve", TunnelBackend::kTun2Socks,
       [](WindowsTunnelTest& t, WindowsTunnelSetup& s) {
         // Resolving a real name would ask a name server off this machine.
         t.config_ = Config(R"([{"settings": {"servers": [{"address": "vpn.example"}]}}])");
         s.resolve = [](const std::string&) { return std::nullopt; };
       },
       true, "Адрес сервера vpn.example не разрешается в IP"},
      {"no tunnel name server left", TunnelBackend::kTun2Socks,
       [](WindowsTunnelTest& t, WindowsTunnelSetup&) {
         t.config_ = Config(R"([{"settings": {"vnext": [{"address": "1.1.1.1"}, {"address": "8.8.8.8"},
                                                       {"address": "9.9.9.9"}, {"address": "8.8.4.4"}]}}])");
       },
       true, "Не удалось подобрать серверы имён для туннеля"},
      {"route refused", TunnelBackend::kTun2Socks,
       [](WindowsTunnelTest& t, WindowsTunnelSetup&) {
         // By now the three bypass rows are in the table, so this also checks that they are taken
         // back. A refused IPv4 row is reported as missing rights; the refused IPv6 half further
         // down is reported as an adapter that could not be set up.
         t.table_.refused = {"4 0.0.0.0/1 via 10.0.85.1 if 31 metric 1"};
       },
       false,
       "Не удалось проложить маршрут в обход туннеля — нужны права администратора. Перезапустите приложение от имени "
       "администратора."},
      {"bypass route refused, built-in", TunnelBackend::kBuiltIn,
       [](WindowsTunnelTest& t, WindowsTunnelSetup&) {
         t.table_.refused = {"4 198.51.100.0/24 via 192.0.2.1 if 4 metric 1"};
       },
       false,
       "Не удалось проложить маршрут в обход туннеля — нужны права администратора. Перезапустите приложение от имени "
       "администратора."},
      {"IPv6 capture refused", TunnelBackend::kTun2Socks,
       [](WindowsTunnelTest& t, WindowsTunnelSetup&) { t.table_.refused = {"6 8000::/1 via :: if 31 metric 1"}; },
       false, "Не удалось настроить адаптер туннеля. " + log},
      {"core's adapter missing", TunnelBackend::kBuiltIn,
       [](WindowsTunnelTest& t, WindowsTunnelSetup& s) {
         // The core's adapter does not show at all, and the short limit keeps the case from
         // sitting out the usual wait.
         t.network_.builtInAfterLooks = -1;
         s.timings.adapter = 1s;
       },
       false,
       "Ядро не создало адаптер orvantis. Чаще всего это нехватка прав администратора — перезапустите приложение от "
       "его имени"},
      {"route not moved", TunnelBackend::kTun2Socks,
       [](WindowsTunnelTest& t, WindowsTunnelSetup& s) {
         t.network_.routeMoves = false;
         s.timings.route = 1s;
       },
       false, "Туннель поднялся, но трафик идёт мимо него — маршрут не встал"},
      {"route not moved, built-in", TunnelBackend::kBuiltIn,
       [](WindowsTunnelTest& t, WindowsTunnelSetup& s) {
         t.network_.routeMoves = false;
         s.timings.route = 1s;
       },
       false, "Туннель поднялся, но трафик идёт мимо него — маршрут не встал"},
      {"tun2socks does not start", TunnelBackend::kTun2Socks,
       [](WindowsTunnelTest&, WindowsTunnelSetup& s) {
         // An empty optional is how a start that failed is reported; no process exists then.
         s.start = [](const platform::ProcessOptions&) { return std::optional<platform::ProcessHandle>(); };
       },
       false, "Не удалось запустить tun2socks"},
      {"tun2socks adapter missing", TunnelBackend::kTun2Socks,
       [](WindowsTunnelTest& t, WindowsTunnelSetup& s) {
         t.network_.createsTun2SocksAdapter = false;
         s.timings.adapter = 1s;
       },
       false, "Адаптер туннеля не появился. " + log},
      {"tun2socks ends at once", TunnelBackend::kTun2Socks,
       [](WindowsTunnelTest& t, WindowsTunnelSetup&) {
         std::filesystem::remove(t.tun2socks_);
         t.PlantTun2Socks("orvantis_standin_command.exe");
         t.network_.createsTun2SocksAdapter = false;
       },
       false, "tun2socks завершился сразу после запуска. " + log},
      {"adapter address refused", TunnelBackend::kTun2Socks,
       [](WindowsTunnelTest& t, WindowsTunnelSetup&) { t.network_.addressFails = true; }, false,
       "Не удалось настроить адаптер туннеля. " + log},
      {"name servers refused", TunnelBackend::kTun2Socks,
       [](WindowsTunnelTest& t, WindowsTunnelSetup&) { t.network_.dnsFails = true; }, false,
       "Не удалось настроить адаптер туннеля. " + log},
      {"whole start over time", TunnelBackend::kTun2Socks,
       [](WindowsTunnelTest& t, WindowsTunnelSetup& s) {
         t.network_.createsTun2SocksAdapter = false;
         // Only the limit on the whole start is lowered, so it runs out before the adapter's own
         // limit and its message wins. That text is fixed and says 30 seconds whatever the limit
         // is.
         s.timings.start = 1s;
       },
       false, "Туннель не поднялся за 30 секунд"},
      {"whole start over time, built-in", TunnelBackend::kBuiltIn,
       [](WindowsTunnelTest& t, WindowsTunnelSetup& s) {
         // The adapter is there from the first look, so the time runs out in the wait for the
         // route.
         t.network_.routeMoves = false;
         s.timings.start = 1s;
       },
       false, "Туннель не поднялся за 30 секунд"},
  };
  // Remembered because one case changes the current folder, which belongs to the whole process.
  const std::filesystem::path folder = std::filesystem::current_path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    // An error is ignored here, but a copy that is still there makes the planting below throw.
    // That the last case's process has ended was checked by ExpectNothingLeft.
    std::filesystem::remove(tun2socks_, ignored);
    std::filesystem::remove(tun2socks_.wstring() + L".args", ignored);
    PlantTun2Socks();
    // Assigned in place, so the reference in network_ stays good; rows, calls and refusals all
    // start empty.
    table_ = FakeTable();
    network_.calls.clear();
    network_.gateway = platform::BestRoute{kPhysicalIndex, Ip(192, 0, 2, 1)};
    network_.createsTun2SocksAdapter = network_.routeMoves = true;
    network_.addressFails = network_.dnsFails = false;
    network_.builtInAfterLooks = 0;
    network_.builtInLooks = 0;
    network_.builtInShown = false;
    config_ = kConfig;
    // Made after the reset and before arrange, which may then change it; config_ is read only
    // afterwards, so a case can replace it too.
    WindowsTunnelSetup setup = Setup(c.backend);
    c.arrange(*this, setup);
    WindowsTunnelHandover handover(network_, table_, std::move(setup));
    const std::optional<CoreRunConfig> run = handover.Prepare(config_);
    // Ties each failure to its step: Prepare must fail exactly in the cases marked so, and the
    // others must get as far as Engage.
    EXPECT_EQ(!run, c.inPrepare);
    if (run) {
      EXPECT_FALSE(handover.Engage(active_));
    }
    EXPECT_EQ(handover.Problem(), c.problem);
    // Put back before the next case and before the fixture's folders are removed, since Windows
    // does not delete a folder that is a process's current one.
    std::filesystem::current_path(folder);
    ExpectNothingLeft();
  }
}

}  // namespace
}  // namespace orvantis::engine
