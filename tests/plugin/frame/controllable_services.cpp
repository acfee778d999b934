/*
 * Stands in for the engine, the kill switch, the system services and the program catalogue, giving
 * answers that a test sets beforehand. Calls arrive on the plugin's threads while the test reads
 * and changes the same state, so each class guards its private state with one mutex and hands out
 * copies. Methods that can be held pass a gate without holding that mutex; otherwise a held call
 * would also block the test's getters and setters. Start, Arm and List record the call before the
 * gate and read their result after it, so a test can see a held call and still choose how it ends.
 */
#include "tests/plugin/frame/controllable_services.h"

#include <utility>

namespace orvantis::testing {

// Holds callers that arrive from now on. The arrival count is not reset.
void Gate::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
}

void Gate::Open() {
  {
    std::lock_guard lock(mutex_);
    closed_ = false;
  }
  // Wakes every caller held in Pass, and does so after the lock is released so that they do not
  // wake only to wait for the mutex.
  signal_.notify_all();
}

// An arrival counts even when the gate is open. The same condition variable serves held callers
// and WaitForArrivals, so notify_all is needed: notify_one could wake a held caller instead of the
// waiting test. The result of the timed wait is ignored, and the caller goes on either way.
void Gate::Pass() {
  std::unique_lock lock(mutex_);
  ++arrivals_;
  signal_.notify_all();
  signal_.wait_for(lock, std::chrono::seconds(30), [this] { return !closed_; });
}

// Compares with all arrivals since the gate was made: after one earlier pass, waiting for 1
// returns at once and the next caller needs 2. False means that the time ran out.
bool Gate::WaitForArrivals(int count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return signal_.wait_for(lock, timeout, [&] { return arrivals_ >= count; });
}

bool ControllableEngine::Start(const std::string& config, bool proxyOnly,
                               const std::vector<std::string>& bypassSubnets,
                               TunnelBackend backend) {
  {
    // This lock ends before the gate, so the journal can be read and Stop can run while a start is
    // held.
    std::lock_guard lock(mutex_);
    starts_.push_back({config, proxyOnly, bypassSubnets, backend});
    journal_.push_back("start:" + config);
  }
  startGate.Pass();
  std::lock_guard lock(mutex_);
  return startResult_;
}

std::string ControllableEngine::LastError() {
  std::lock_guard lock(mutex_);
  return lastError_;
}

// Recorded even when nothing was started, so the journal shows surplus stops as well.
void ControllableEngine::Stop() {
  std::lock_guard lock(mutex_);
  endedByItself_ = false;
  journal_.push_back("stop");
}

bool ControllableEngine::EndedByItself() {
  std::lock_guard lock(mutex_);
  return endedByItself_;
}

void ControllableEngine::EndByItself() {
  std::lock_guard lock(mutex_);
  endedByItself_ = true;
}

TrafficTotals ControllableEngine::GetTrafficStats() {
  std::lock_guard lock(mutex_);
  return totals_;
}

int ControllableEngine::GetServerDelay(const std::string& config, const std::string& url) {
  // 123 is a fixed answer for any config and url that are both non-empty; -1 marks the failure.
  return config.empty() || url.empty() ? -1 : 123;
}

std::string ControllableEngine::GetCoreVersion() {
  versionGate.Pass();
  return "Xray 1.8.24 (test)";
}

int ControllableEngine::GetConnectedServerDelay(const std::string&) { return -1; }

bool ControllableEngine::RemoveLeftoverSystemProxy() {
  std::lock_guard lock(mutex_);
  ++leftoverProxyRemovals_;
  return true;
}

// The values stay until the next call, so every later start gives the same result and LastError
// keeps its text.
void ControllableEngine::SetStartResult(bool ok, std::string lastError) {
  std::lock_guard lock(mutex_);
  startResult_ = ok;
  lastError_ = std::move(lastError);
}

void ControllableEngine::SetTotals(TrafficTotals totals) {
  std::lock_guard lock(mutex_);
  totals_ = totals;
}

std::vector<ControllableEngine::StartCall> ControllableEngine::starts() {
  std::lock_guard lock(mutex_);
  return starts_;
}

std::vector<std::string> ControllableEngine::journal() {
  std::lock_guard lock(mutex_);
  return journal_;
}

int ControllableEngine::leftoverProxyRemovals() {
  std::lock_guard lock(mutex_);
  return leftoverProxyRemovals_;
}

bool ControllableKillSwitch::Arm(const std::string&, const std::string&) {
  {
    std::lock_guard lock(mutex_);
    // Counted before the gate, so arms() already includes an arm that is still held.
    ++arms_;
  }
  armGate.Pass();
  std::lock_guard lock(mutex_);
  return armResult_;
}

int ControllableKillSwitch::arms() {
  std::lock_guard lock(mutex_);
  return arms_;
}

// Returns only the set result; it changes neither the arm count nor the armed flag, which the test
// sets by itself.
bool ControllableKillSwitch::Disarm() {
  std::lock_guard lock(mutex_);
  return disarmResult_;
}

bool ControllableKillSwitch::ArmedFlag() {
  std::lock_guard lock(mutex_);
  return armedFlag_;
}

void ControllableKillSwitch::SetArmedFlag(bool armed) {
  std::lock_guard lock(mutex_);
  armedFlag_ = armed;
}

void ControllableKillSwitch::SetArmResult(bool ok) {
  std::lock_guard lock(mutex_);
  armResult_ = ok;
}

void ControllableKillSwitch::SetDisarmResult(bool ok) {
  std::lock_guard lock(mutex_);
  disarmResult_ = ok;
}

bool FakeSystemIntegration::AutostartGet() {
  std::lock_guard lock(mutex_);
  return autostart_;
}

bool FakeSystemIntegration::AutostartSet(bool enabled) {
  std::lock_guard lock(mutex_);
  autostart_ = enabled;
  return true;
}

bool FakeSystemIntegration::RestartElevated(std::function<void()> beforeExit) {
  std::lock_guard lock(mutex_);
  // A second restart replaces a step that was not taken.
  beforeExit_ = std::move(beforeExit);
  return true;
}

std::function<void()> FakeSystemIntegration::takeStepBeforeExit() {
  std::lock_guard lock(mutex_);
  // Leaves an empty function behind, so the step can be taken once per restart.
  return std::exchange(beforeExit_, nullptr);
}

void FakeSystemIntegration::SetStoreRunning(bool running) {
  std::lock_guard lock(mutex_);
  storeRunning_ = running;
}

SecretReadResult FakeSystemIntegration::SecretRead(const std::string& key) {
  secretGate.Pass();
  std::lock_guard lock(mutex_);
  // The order decides: a stopped store answers unavailable even for the unreadable key, and that
  // key fails even if a value was written under it.
  if (!storeRunning_) return {SecretReadStatus::kUnavailable, {}};
  if (key == unreadableKey) return {SecretReadStatus::kFailed, {}};
  auto it = secrets_.find(key);
  if (it == secrets_.end()) return {SecretReadStatus::kAbsent, {}};
  return {SecretReadStatus::kFound, it->second};
}

bool FakeSystemIntegration::SecretWrite(const std::string& key, const std::string& value) {
  secretGate.Pass();
  std::lock_guard lock(mutex_);
  if (!storeRunning_) return false;
  secrets_[key] = value;
  return true;
}

bool FakeSystemIntegration::SecretDelete(const std::string& key) {
  secretGate.Pass();
  std::lock_guard lock(mutex_);
  if (!storeRunning_) return false;
  // Erasing a key that is not there also counts as success.
  secrets_.erase(key);
  return true;
}

std::vector<platform::InstalledProgram> ControllableProgramCatalogue::List() {
  {
    std::lock_guard lock(mutex_);
    // Recorded before the gate, while finishedLists_ grows after it: a held list shows one thread
    // and no finished list.
    listThreads_.push_back(std::this_thread::get_id());
  }
  listGate.Pass();
  std::lock_guard lock(mutex_);
  ++finishedLists_;
  return programs_;
}

platform::PickedExecutable ControllableProgramCatalogue::PickExecutable(void* ownerWindow) {
  // No gate here, so the dialog answers at once; the owner is kept to check which window it was
  // given.
  std::lock_guard lock(mutex_);
  pickOwners_.push_back(ownerWindow);
  return picked_;
}

void ControllableProgramCatalogue::SetPrograms(std::vector<platform::InstalledProgram> programs) {
  std::lock_guard lock(mutex_);
  programs_ = std::move(programs);
}

void ControllableProgramCatalogue::SetPick(platform::PickedExecutable picked) {
  std::lock_guard lock(mutex_);
  picked_ = std::move(picked);
}

std::vector<std::thread::id> ControllableProgramCatalogue::listThreads() {
  std::lock_guard lock(mutex_);
  return listThreads_;
}

std::vector<void*> ControllableProgramCatalogue::pickOwners() {
  std::lock_guard lock(mutex_);
  return pickOwners_;
}

int ControllableProgramCatalogue::finishedLists() {
  std::lock_guard lock(mutex_);
  return finishedLists_;
}

}  // namespace orvantis::testing
