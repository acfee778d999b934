#pragma once
// The native end of the application <-> plugin link: opens the plugin's
// channels, decodes every method call, runs connects and disconnects on an
// operation thread and secret-store calls on a thread of their own, samples
// traffic once a second while connected, lists the installed programs on a
// thread of their own, and brings every answer and status event back to the
// UI thread.
//
// Lifetime: owned by the registrar and destroyed on the UI thread. Destruction
// closes the dispatcher, waits for every operation, secret, programs and
// side-job thread and stops the engine, so no thread outlives the object.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "channel/status_event.h"
#include "plugin/frame/joined_threads.h"
#include "plugin/frame/owned_workers.h"
#include "plugin/services/plugin_services.h"
#include "plugin/frame/registrar.h"
#include "plugin/frame/ui_dispatcher.h"

namespace orvantis {

inline constexpr char kVlessChannel[] = "tessel_vless";
inline constexpr char kStatusChannel[] = "tessel_vless/status";
inline constexpr char kProgramsChannel[] = "orvantis/prilozheniya";
// The answer to a call whose worker queue is full.
inline constexpr char kBusy[] = "BUSY";
inline constexpr char kBusyMessage[] = "Native operation queue is full";

class TesselVlessPlugin {
 public:
  TesselVlessPlugin(Registrar& registrar, PluginServices services);
  TesselVlessPlugin(const TesselVlessPlugin&) = delete;
  TesselVlessPlugin& operator=(const TesselVlessPlugin&) = delete;
  ~TesselVlessPlugin();

 private:
  struct StartRequest {
    std::string config;
    bool proxyOnly = false;
    bool nativeTun = false;
    std::vector<std::string> bypassSubnets;
    std::int64_t generation = 0;
  };
  using SharedResult = std::shared_ptr<MethodResult>;

  // Method table of `tessel_vless` (UI thread).
  void HandleMethodCall(const channel::MethodCall& call, MethodResult result);
  void StartVless(const channel::Value& args, MethodResult result);
  void StopVless(MethodResult result);
  void MeasureDelay(const channel::MethodCall& call, MethodResult result);
  void AnswerCoreVersion(MethodResult result);
  void ArmKillSwitch(const channel::Value& args, MethodResult result);
  void DisarmKillSwitch(MethodResult result);
  void HandleSecret(const channel::MethodCall& call, MethodResult result);

  // `tessel_vless/status`: "listen" and "cancel" (UI thread).
  void HandleStatusSubscription(const channel::MethodCall& call, MethodResult result);
  // `orvantis/prilozheniya`: "spisok" and "vybratExe" (UI thread).
  void HandleProgramsCall(const channel::MethodCall& call, MethodResult result);

  // Operation thread.
  void RunStart(const StartRequest& request, const SharedResult& result);
  void RunStop(const SharedResult& result);
  // Winds up run `run` when its connection ended by itself and nothing else
  // has taken over since.
  void RunLostConnection(std::uint64_t run);
  // Stops the engine and reports the disconnected state.
  void EndRun();
  void StopStatusThread();
  // Status thread.
  void SampleStatusLoop(std::uint64_t run);
  void SampleOnce();

  // Any thread: hands work to the UI thread.
  void PostAnswer(std::function<void()> answer);
  void PostStatus(const channel::StatusEvent& event);
  // UI thread: sends one status event when someone listens.
  void SendStatus(const channel::StatusEvent& event);
  bool OnWindowMessage(std::uint32_t message, std::uintptr_t wparam);

  Registrar& registrar_;
  PluginServices services_;

  bool subscribed_ = false;  // the status channel has a listener; guarded by sinkMutex_
  std::thread statusThread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopRequested_{false};
  std::mutex statsMutex_;
  std::mutex sinkMutex_;
  std::mutex statusWakeMutex_;
  std::condition_variable statusWake_;
  std::chrono::steady_clock::time_point startedAt_{};
  std::int64_t lastUplink_ = 0;
  std::int64_t lastDownlink_ = 0;
  std::int64_t uplinkRate_ = 0;
  std::int64_t downlinkRate_ = 0;
  void* windowHandle_ = nullptr;
  std::int64_t windowProcDelegateId_ = -1;
  std::shared_ptr<UiDispatcher> dispatcher_;
  std::atomic<std::int64_t> generation_{0};
  std::uint64_t runNumber_ = 0;  // counts successful starts; operation thread only
  JoinedThreads sideJobs_;       // delay measurements, core version queries and kill-switch disarms
  OwnedWorkers secretWorkers_;
  OwnedWorkers programWorkers_;  // program enumerations, one at a time
  OwnedWorkers workers_;
};

// Points the native diagnostics log at the user's local application data.
void ConfigureNativeLogForUser();
// Registers the plugin with the given services on a registrar, once per
// registrar: removes a system proxy left by an earlier run and hands the
// plugin to the registrar.
void RegisterTesselVlessPlugin(OrvantisRegistrar* registrar, PluginServices services);

}  // namespace orvantis
