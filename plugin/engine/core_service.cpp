#include "plugin/engine/core_service.h"

#include <algorithm>
#include <regex>
#include <system_error>

#include "plugin/engine/core_config_text.h"
#include "plugin/platform/files.h"
#include "plugin/platform/install_folders.h"
#include "plugin/platform/loopback_ports.h"
#include "plugin/platform/run_with_deadline.h"
#include "plugin/system/native_diagnostics.h"

namespace orvantis::engine {
namespace {

constexpr std::chrono::milliseconds kWatchPeriod{500};
constexpr std::chrono::seconds kServingDeadline{10};
// The core listens some tens of milliseconds after it starts; a short pause
// between checks keeps that wait from adding a poll period to every connect.
constexpr std::chrono::milliseconds kServingPoll{5};
constexpr std::chrono::seconds kVersionDeadline{5};
constexpr char kConfigFolderName[] = "tessel_vless";
constexpr char kConfigPrefix[] = "xray_config_";

// The folder with the core's data files; none when they sit next to the core.
std::optional<std::filesystem::path> FindXrayAssets(const std::filesystem::path& core) {
  std::vector<std::filesystem::path> candidates{core.parent_path()};
  for (const std::filesystem::path& folder : platform::InstallFolders()) {
    candidates.push_back(folder);
    candidates.push_back(folder / "xray");
  }
  std::error_code error;
  for (const std::filesystem::path& folder : candidates) {
    if (std::filesystem::is_regular_file(folder / "geoip.dat", error)) return folder;
  }
  return std::nullopt;
}

std::string PathText(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// What the person is told when the configuration folder cannot be used.
std::string FolderProblem(const platform::PrivateFolder& folder) {
  const std::string path = PathText(folder.path);
  switch (folder.check) {
    case platform::FolderCheck::kSymlink:
      return "Папка настроек ядра подменена символической ссылкой: " + path;
    case platform::FolderCheck::kForeignOwner:
      return "Папка настроек ядра принадлежит другому пользователю: " + path;
    case platform::FolderCheck::kOpenToOthers:
      return "Папка настроек ядра доступна другим пользователям: " + path;
    case platform::FolderCheck::kNotAFolder:
    case platform::FolderCheck::kCannotCreate:
    case platform::FolderCheck::kPrivate:
      break;
  }
  return "Не удалось создать папку настроек ядра: " + path;
}

std::optional<std::filesystem::path> WriteConfigFile(const std::filesystem::path& folder, const std::string& text) {
  const auto now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  // A second start within the same millisecond must not reuse a name.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path path = folder / (kConfigPrefix + std::to_string(now.count() + attempt) + ".json");
    if (platform::WritePrivateFile(path, text)) return path;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> FindXrayExecutable() {
  const std::filesystem::path name = platform::CoreProgramName();
  std::error_code error;
  for (const std::filesystem::path& folder : platform::InstallFolders()) {
    for (const std::filesystem::path& candidate : {folder / name, folder / "xray" / name}) {
      if (std::filesystem::is_regular_file(candidate, error)) {
        native_diagnostics::Emit("ProxyService", "operation", "raw_suppressed");
        return candidate;
      }
    }
  }
  return std::nullopt;
}

CoreService::CoreService(std::optional<std::filesystem::path> corePath) : corePath_(std::move(corePath)) {}

CoreService::~CoreService() { Stop(); }

void CoreService::Record(const char* phase, const char* event) const {
  native_diagnostics::Emit(handover_ ? handover_->DiagnosticSource() : "ProxyService", phase, event);
}

platform::PrivateFolder CoreService::ConfigFolder() { return platform::OpenPrivateFolder(kConfigFolderName); }

void CoreService::SweepConfigFiles() {
  const platform::PrivateFolder folder = ConfigFolder();
  if (folder.check != platform::FolderCheck::kPrivate) return;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder.path, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kConfigPrefix, 0) == 0) std::filesystem::remove(it->path(), error);
  }
}

bool CoreService::Start(const std::string& config, std::unique_ptr<TrafficHandover> handover) {
  if (runStarted_) Stop();
  startProblem_.clear();
  handover_ = std::move(handover);
  if (!IsBalancedConfig(config) || !corePath_ || !handover_) {
    Record("start", "raw_suppressed");
    return false;
  }
  serviceActive_ = true;
  runStarted_ = true;
  std::promise<bool> ready;
  std::future<bool> serving = ready.get_future();
  runThread_ = std::thread(
      [this, config, ready = std::move(ready)]() mutable { RunV2ray(std::move(config), std::move(ready)); });
  if (serving.wait_for(kStartDeadline + handover_->EngageAllowance()) == std::future_status::ready && serving.get()) {
    return true;
  }
  Stop();
  return false;
}

void CoreService::RunV2ray(std::string config, std::promise<bool> ready) {
  const std::optional<CoreRunConfig> prepared = handover_->Prepare(config);
  const platform::PrivateFolder folder = ConfigFolder();
  const bool folderUsable = folder.check == platform::FolderCheck::kPrivate;
  startProblem_ = !prepared ? handover_->Problem() : folderUsable ? std::string() : FolderProblem(folder);
  std::optional<std::filesystem::path> path =
      prepared && folderUsable ? WriteConfigFile(folder.path, prepared->text) : std::nullopt;
  if (!path) {
    Record("operation", "config_failure");
    serviceActive_ = false;
    ready.set_value(false);
    return;
  }
  configPath_ = *path;

  platform::ProcessOptions options;
  if (std::optional<std::filesystem::path> assets = FindXrayAssets(*corePath_)) {
    Record("start", "raw_suppressed");
    if (*assets != corePath_->parent_path()) options.environment = {{"XRAY_LOCATION_ASSET", PathText(*assets)}};
  }
  options.program = *corePath_;
  options.arguments = {"-config", configPath_.string()};
  options.workingFolder = corePath_->parent_path();
  options.output = platform::OutputMode::kMerged;
  // Started on this thread, which lives until the core is closed: on Linux
  // the core's parent-death signal is tied to the starting thread.
  std::optional<platform::ProcessHandle> core = platform::StartProcess(options);
  if (!core) {
    Record("start", "process_failure");
    serviceActive_ = false;
    ready.set_value(false);
    return;
  }

  const bool serving = WaitUntilServing(*core, prepared->servingPorts) && serviceActive_;
  if (serving && handover_->Engage(serviceActive_)) {
    {
      std::lock_guard lock(apiMutex_);
      apiClient_ = std::make_shared<ApiClient>(*corePath_, prepared->apiAddress);
    }
    statsThread_ = std::thread([this, api = prepared->apiAddress, metricsPort = prepared->metricsPort] {
      CoreCounters counters(*corePath_, api, metricsPort);
      SampleTraffic(counters);
    });
    ready.set_value(true);
    WatchCore(*core);
    // Before the core goes, so no new flow meets a handover to nothing.
    handover_->Release();
    core->Close();
    handover_->AfterCore();
    return;
  }
  if (serving) startProblem_ = handover_->Problem();
  Record("operation", "process_failure");
  serviceActive_ = false;
  ready.set_value(false);
  core->Close();
}

bool CoreService::WaitUntilServing(platform::ProcessHandle& core, const std::vector<int>& ports) {
  if (ports.empty()) return false;
  const auto deadline = std::chrono::steady_clock::now() + kServingDeadline;
  std::string discarded;
  while (serviceActive_ && std::chrono::steady_clock::now() < deadline) {
    if (!core.IsRunning()) return false;
    if (std::all_of(ports.begin(), ports.end(),
                    [](int port) { return platform::AcceptsConnections(port, std::chrono::milliseconds(200)); })) {
      return true;
    }
    core.Read(platform::Stream::kOutput, discarded, kServingPoll);
    discarded.clear();
  }
  return false;
}

void CoreService::WatchCore(platform::ProcessHandle& core) {
  // Reading the core's output here keeps its pipe from filling up; what it
  // says is never kept.
  std::string discarded;
  while (serviceActive_) {
    const auto status = core.Read(platform::Stream::kOutput, discarded, kWatchPeriod);
    if (status == platform::ReadStatus::kData) Record("operation", "raw_suppressed");
    discarded.clear();
    if (status == platform::ReadStatus::kEnd) SleepUntil(std::chrono::steady_clock::now() + kWatchPeriod);
    if (serviceActive_ && !core.IsRunning()) {
      Record("operation", "raw_suppressed");
      coreEnded_ = true;
      serviceActive_ = false;
      stopSignal_.notify_all();
    }
  }
}

void CoreService::SampleTraffic(CoreCounters& counters) {
  while (serviceActive_) {
    const auto began = std::chrono::steady_clock::now();
    TrafficTotals totals;
    if (counters.Read(totals)) {
      std::lock_guard lock(trafficMutex_);
      totals_ = totals;
    }
    SleepUntil(began + std::chrono::seconds(1));
  }
}

bool CoreService::SleepUntil(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(stopMutex_);
  return !stopSignal_.wait_until(lock, deadline, [this] { return !serviceActive_.load(); });
}

void CoreService::RequestStop() {
  {
    std::lock_guard lock(stopMutex_);
    serviceActive_ = false;
  }
  stopSignal_.notify_all();
}

void CoreService::Stop() {
  if (!runStarted_) return;
  RequestStop();
  if (runThread_.joinable()) runThread_.join();
  if (statsThread_.joinable()) statsThread_.join();
  {
    std::lock_guard lock(apiMutex_);
    apiClient_.reset();
  }
  std::error_code error;
  if (!configPath_.empty()) std::filesystem::remove(configPath_, error);
  configPath_.clear();
  {
    std::lock_guard lock(trafficMutex_);
    totals_ = {};
  }
  coreEnded_ = false;
  runStarted_ = false;
}

std::string CoreService::StartProblem() const { return startProblem_; }

TrafficTotals CoreService::GetTrafficStats() {
  std::lock_guard lock(trafficMutex_);
  return totals_;
}

std::string CoreService::GetCoreVersion() {
  std::shared_ptr<const ApiClient> client;
  {
    std::lock_guard lock(apiMutex_);
    client = apiClient_;
  }
  if (client) {
    if (std::string line = client->GetVersion(); !line.empty()) return line;
  }
  if (!corePath_) return "Unknown";
  platform::ProcessOptions options;
  options.program = *corePath_;
  options.arguments = {"-version"};
  options.workingFolder = corePath_->parent_path();
  const platform::CommandResult result = platform::RunWithDeadline(options, kVersionDeadline);
  static const std::regex version(R"(Xray\s+(\d+\.\d+\.\d+))");
  std::smatch match;
  if (std::regex_search(result.output, match, version)) return match[1].str();
  return "Unknown";
}

}  // namespace orvantis::engine
