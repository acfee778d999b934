#include "plugin/engine/windows_tunnel_handover.h"

#include <algorithm>
#include <thread>

#include "plugin/engine/tunnel_config.h"
#include "plugin/platform/name_lookup.h"
#include "plugin/system/native_diagnostics.h"

namespace orvantis::engine {
namespace {

using native_diagnostics::ReportVpnFailure;
using native_diagnostics::VpnFailureStage;
using std::chrono::steady_clock;

constexpr char kNoTun2Socks[] = "Не найден tun2socks.exe — полный туннель без него невозможен";
constexpr char kNoGateway[] =
    "Не удалось определить шлюз до интернета. Обычно это значит, что маршрут по умолчанию уже занят другим VPN — "
    "отключите его и повторите.";
constexpr char kNoServer[] = "В конфигурации не найден адрес сервера";
constexpr char kNoSocks[] = "В конфигурации нет входа SOCKS для туннеля";
constexpr char kNoDns[] = "Не удалось подобрать серверы имён для туннеля";
constexpr char kRouteRefused[] =
    "Не удалось проложить маршрут в обход туннеля — нужны права администратора. Перезапустите приложение от имени "
    "администратора.";
constexpr char kNoBuiltInAdapter[] =
    "Ядро не создало адаптер orvantis. Чаще всего это нехватка прав администратора — перезапустите приложение от его "
    "имени";
constexpr char kRouteNotMoved[] = "Туннель поднялся, но трафик идёт мимо него — маршрут не встал";
constexpr char kTun2SocksNotStarted[] = "Не удалось запустить tun2socks";
constexpr char kNoTun2SocksAdapter[] =
    "Адаптер туннеля не появился. Подробности — в журнале %LOCALAPPDATA%\\orvantis\\native-diagnostics\\native-0.log";
constexpr char kTun2SocksEnded[] =
    "tun2socks завершился сразу после запуска. Подробности — в журнале "
    "%LOCALAPPDATA%\\orvantis\\native-diagnostics\\native-0.log";
constexpr char kAdapterNotConfigured[] =
    "Не удалось настроить адаптер туннеля. Подробности — в журнале "
    "%LOCALAPPDATA%\\orvantis\\native-diagnostics\\native-0.log";
constexpr char kStartOverTime[] = "Туннель не поднялся за 30 секунд";

// Asked only of the route table: which way a packet would take.
constexpr std::uint32_t kGatewayProbe = 0x08080808;  // 8.8.8.8
// Between two looks at the stop signal while pausing.
constexpr std::chrono::milliseconds kStopCheck{20};

void Record(const char* phase, const char* event) { native_diagnostics::Emit("VpnService", phase, event); }

}  // namespace

std::optional<std::filesystem::path> FindTun2Socks(const std::vector<std::filesystem::path>& folders) {
  std::error_code error;
  for (const std::filesystem::path& folder : folders) {
    if (folder.empty() || !folder.is_absolute()) continue;
    const std::filesystem::path candidate = folder / "tun2socks.exe";
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

WindowsTunnelHandover::WindowsTunnelHandover(platform::WindowsNetwork& network, platform::RouteTable& table,
                                             WindowsTunnelSetup setup)
    : network_(network), table_(table), setup_(std::move(setup)), changes_(table, setup_.stateFolder) {}

std::optional<CoreRunConfig> WindowsTunnelHandover::Prepare(const std::string& config) {
  std::optional<CoreRunConfig> run = PrepareRun(config);
  if (!run) ReportVpnFailure(VpnFailureStage::Config);
  return run;
}

std::optional<CoreRunConfig> WindowsTunnelHandover::PrepareRun(const std::string& config) {
  problem_.clear();
  const bool tun2socks = setup_.backend == TunnelBackend::kTun2Socks;
  if (tun2socks) {
    std::optional<std::filesystem::path> found = FindTun2Socks(setup_.installFolders);
    if (!found) {
      problem_ = kNoTun2Socks;
      return std::nullopt;
    }
    tun2socksPath_ = std::move(*found);
  }
  // Rows a crashed run left would be taken for someone else's, and its
  // journal would keep this run from keeping one.
  const std::filesystem::path journal = platform::RouteJournalPath(setup_.stateFolder);
  if (std::error_code error; std::filesystem::exists(journal, error)) platform::UndoLeftover(journal, table_);

  std::optional<ProxyConfig> proxy = PrepareProxyConfig(config, setup_.ports);
  if (!proxy) return std::nullopt;
  const int socksPort = SocksInboundPort(proxy->text);
  socksPort_ = socksPort;
  if (socksPort == 0) {
    problem_ = kNoSocks;
    return std::nullopt;
  }

  if (!tun2socks) {
    // A core that was killed may have left its adapter and its capture
    // rows, which would take the way to the gateway asked for below.
    if (const std::optional<platform::Adapter> leftover = network_.FindAdapter(kBuiltInAdapterName)) {
      for (const platform::RouteRow& row : LeftoverCaptureRows(leftover->index)) table_.Remove(row);
      network_.ReleaseWintunAdapter(setup_.coreFolder / "wintun.dll", kBuiltInAdapterName);
    }
  }

  const std::optional<platform::BestRoute> physical = network_.BestRouteTo(kGatewayProbe);
  if (!physical || physical->interfaceIndex == 0) {
    problem_ = kNoGateway;
    return std::nullopt;
  }
  physical_ = *physical;

  if (tun2socks) {
    const std::vector<std::string> names = ConfigServerAddresses(config);
    if (names.empty()) {
      problem_ = kNoServer;
      return std::nullopt;
    }
    std::vector<std::uint32_t> servers;
    for (const std::string& name : names) {
      std::optional<std::vector<std::uint32_t>> addresses =
          setup_.resolve ? setup_.resolve(name) : platform::LookUpIpv4(name);
      if (!addresses) {
        problem_ = "Адрес сервера " + name + " не разрешается в IP";
        return std::nullopt;
      }
      servers.insert(servers.end(), addresses->begin(), addresses->end());
    }
    std::optional<WindowsTunnelPlan> plan =
        PlanWindowsTunnel(physical_, servers, network_.DnsServers(physical_.interfaceIndex), setup_.bypass);
    if (!plan) {
      problem_ = kNoDns;
      return std::nullopt;
    }
    plan_ = std::move(*plan);
  } else {
    plan_ = PlanBuiltInTunnel(physical_, setup_.bypass);
  }
  return CoreRunConfig{.text = std::move(proxy->text),
                       .servingPorts = {socksPort},
                       .apiAddress = std::move(proxy->apiAddress),
                       .metricsPort = proxy->metricsPort};
}

bool WindowsTunnelHandover::Engage(const std::atomic<bool>& active) {
  problem_.clear();
  startDeadline_ = steady_clock::now() + setup_.timings.start;
  const bool engaged = setup_.backend == TunnelBackend::kTun2Socks ? EngageTun2Socks(active) : EngageBuiltIn(active);
  Record("start", engaged ? "raw_suppressed" : "failure");
  return engaged;
}

bool WindowsTunnelHandover::EngageTun2Socks(const std::atomic<bool>& active) {
  platform::ProcessOptions options;
  options.program = tun2socksPath_;
  options.arguments = {"--device",   platform::kTun2SocksAdapterName,
                       "--proxy",    "socks5://127.0.0.1:" + std::to_string(socksPort_),
                       "--loglevel", "info"};
  options.workingFolder = tun2socksPath_.parent_path();
  // Nobody reads it for the whole run; a full pipe would stall the tunnel.
  options.output = platform::OutputMode::kDiscarded;
  options.endWithThisProcess = true;
  tun2socks_ = setup_.start ? setup_.start(options) : std::nullopt;
  if (!tun2socks_) {
    ReportVpnFailure(VpnFailureStage::Start);
    return Fail(kTun2SocksNotStarted);
  }

  std::optional<platform::Adapter> adapter;
  bool ended = false;
  const Wait appeared = WaitFor(
      [&] {
        ended = !tun2socks_->IsRunning();
        if (!ended) adapter = network_.FindAdapter(platform::kTun2SocksAdapterName);
        return ended || adapter.has_value();
      },
      setup_.timings.adapter, active);
  if (appeared != Wait::kMet) return Fail(appeared, kNoTun2SocksAdapter);
  if (ended || !tun2socks_->IsRunning()) {
    ReportVpnFailure(VpnFailureStage::Start);
    return Fail(kTun2SocksEnded);
  }

  if (!network_.AddAddress(*adapter, kTunnelAdapterAddress, kTunnelAdapterPrefix).ok()) {
    ReportVpnFailure(VpnFailureStage::Address);
    return Fail(kAdapterNotConfigured);
  }
  if (!network_.SetInterfaceMetric(*adapter, kTunnelMetric).ok()) {
    ReportVpnFailure(VpnFailureStage::Metric);
    return Fail(kAdapterNotConfigured);
  }

  std::vector<platform::RouteRow> rows = plan_.bypassRows;
  const std::vector<platform::RouteRow> capture = CaptureRows(adapter->index);
  rows.insert(rows.end(), capture.begin(), capture.end());
  if (!ApplyRows(rows)) return false;

  std::vector<std::string> dns;
  for (const std::uint32_t server : plan_.tunnelDns) dns.push_back(platform::Ipv4AddressText(server));
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(startDeadline_ - steady_clock::now());
  if (!active) return Fail({});
  if (left <= std::chrono::milliseconds::zero()) return Fail(kStartOverTime);
  const platform::NetworkResult named = network_.SetDnsServers(platform::kTun2SocksAdapterName, dns, left);
  if (named.error == platform::NetworkError::kTimedOut) return Fail(kStartOverTime);
  if (!named.ok()) {
    ReportVpnFailure(VpnFailureStage::Config);
    return Fail(kAdapterNotConfigured);
  }

  const std::uint32_t index = adapter->index;
  const Wait moved = WaitFor(
      [&] {
        const std::optional<platform::BestRoute> route = network_.BestRouteTo(plan_.captureProbe);
        return route && route->interfaceIndex == index;
      },
      setup_.timings.route, active);
  if (moved != Wait::kMet) {
    ReportVpnFailure(VpnFailureStage::DefaultRoute);
    return Fail(moved, kRouteNotMoved);
  }
  return true;
}

bool WindowsTunnelHandover::EngageBuiltIn(const std::atomic<bool>& active) {
  if (!plan_.bypassRows.empty() && !ApplyRows(plan_.bypassRows)) return false;
  const Wait appeared =
      WaitFor([&] { return network_.FindAdapter(kBuiltInAdapterName).has_value(); }, setup_.timings.adapter, active);
  if (appeared != Wait::kMet) {
    ReportVpnFailure(VpnFailureStage::Start);
    return Fail(appeared, kNoBuiltInAdapter);
  }
  const std::uint32_t physical = physical_.interfaceIndex;
  const Wait moved = WaitFor(
      [&] {
        const std::optional<platform::BestRoute> route = network_.BestRouteTo(plan_.captureProbe);
        return route && route->interfaceIndex != physical;
      },
      setup_.timings.route, active);
  if (moved != Wait::kMet) {
    ReportVpnFailure(VpnFailureStage::DefaultRoute);
    return Fail(moved, kRouteNotMoved);
  }
  return true;
}

bool WindowsTunnelHandover::ApplyRows(const std::vector<platform::RouteRow>& rows) {
  const platform::RouteChangeResult applied = changes_.Apply(rows);
  if (applied.ok()) return true;
  ReportVpnFailure(VpnFailureStage::Route);
  // An IPv6 capture half the adapter will not take: IPv6 would leave past
  // the tunnel, so the start fails as a set-up of the adapter.
  const bool ipv6 = applied.row && applied.row->family == platform::RouteFamily::kIpv6;
  return Fail(ipv6 ? kAdapterNotConfigured : kRouteRefused);
}

WindowsTunnelHandover::Wait WindowsTunnelHandover::WaitFor(const std::function<bool()>& condition,
                                                           std::chrono::milliseconds stepLimit,
                                                           const std::atomic<bool>& active) const {
  const auto stepEnd = std::min(steady_clock::now() + stepLimit, startDeadline_);
  for (;;) {
    if (!active) return Wait::kStopped;
    if (condition()) return Wait::kMet;
    const auto now = steady_clock::now();
    if (now >= stepEnd) return now >= startDeadline_ ? Wait::kStartOver : Wait::kStepOver;
    // Pauses in short slices, so a stop is seen at once.
    const auto pauseEnd = std::min(now + setup_.timings.poll, stepEnd);
    while (active && steady_clock::now() < pauseEnd) {
      std::this_thread::sleep_for(std::min<steady_clock::duration>(kStopCheck, pauseEnd - steady_clock::now()));
    }
  }
}

bool WindowsTunnelHandover::Fail(Wait wait, std::string stepProblem) {
  switch (wait) {
    case Wait::kStopped:
      return Fail(std::string());
    case Wait::kStartOver:
      return Fail(kStartOverTime);
    case Wait::kMet:
    case Wait::kStepOver:
      break;
  }
  return Fail(std::move(stepProblem));
}

bool WindowsTunnelHandover::Fail(std::string problem) {
  if (!changes_.added().empty() && !changes_.Undo().ok()) ReportVpnFailure(VpnFailureStage::Stop);
  tun2socks_.reset();
  problem_ = std::move(problem);
  return false;
}

void WindowsTunnelHandover::Release() {
  if (!changes_.Undo().ok()) ReportVpnFailure(VpnFailureStage::Stop);
  // Its adapter, with the capture rows and name servers on it, goes with it.
  tun2socks_.reset();
}

void WindowsTunnelHandover::AfterCore() {
  if (setup_.backend != TunnelBackend::kBuiltIn) return;
  const auto end = steady_clock::now() + setup_.timings.adapterGone;
  while (network_.FindAdapter(kBuiltInAdapterName)) {
    if (steady_clock::now() >= end) {
      Record("stop", "failure");
      return;
    }
    std::this_thread::sleep_for(setup_.timings.poll);
  }
}

}  // namespace orvantis::engine
