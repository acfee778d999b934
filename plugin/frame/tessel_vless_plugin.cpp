#include "plugin/frame/tessel_vless_plugin.h"

#include <utility>

#include "plugin/system/native_diagnostics.h"

namespace orvantis {
namespace {

// Windows announces the end of the session with WM_ENDSESSION; a non-zero
// first parameter means it really ends.
constexpr std::uint32_t kEndSessionMessage = 22;

void Trace() { native_diagnostics::Emit("TesselVless", "operation", "raw_suppressed"); }

// The token is a heap-allocated weak reference owned by the queued task, so it is freed here
// whether or not the dispatcher still exists.
void RunDrain(void* token) {
  auto* weak = static_cast<std::weak_ptr<UiDispatcher>*>(token);
  if (std::shared_ptr<UiDispatcher> dispatcher = weak->lock()) dispatcher->Drain();
  delete weak;
}

}  // namespace

TesselVlessPlugin::TesselVlessPlugin(Registrar& registrar, PluginServices services)
    : registrar_(registrar), services_(std::move(services)) {
  // The host's own task queue wakes the UI thread; the wake-up carries a weak
  // reference so one still queued after destruction does nothing.
  dispatcher_ = UiDispatcher::Create([&registrar](const std::weak_ptr<UiDispatcher>& self) {
    auto* token = new std::weak_ptr<UiDispatcher>(self);
    if (registrar.PostTask(&RunDrain, token)) return true;
    delete token;
    return false;
  });

  registrar_.SetMethodHandler(kVlessChannel, [this](const channel::MethodCall& call,
                                                    MethodResult result) {
    HandleMethodCall(call, std::move(result));
  });
  registrar_.SetMethodHandler(kProgramsChannel, [this](const channel::MethodCall& call, MethodResult result) {
    HandleProgramsCall(call, std::move(result));
  });
  registrar_.SetMethodHandler(kStatusChannel, [this](const channel::MethodCall& call,
                                                     MethodResult result) {
    HandleStatusSubscription(call, std::move(result));
  });

  windowHandle_ = registrar_.NativeWindow();
  Trace();  // window handle obtained or missing

  windowProcDelegateId_ = registrar_.RegisterWindowProcDelegate(
      [this](void*, std::uint32_t message, std::uintptr_t wparam, std::intptr_t,
             std::intptr_t*) { return OnWindowMessage(message, wparam); });
  Trace();  // delegate registered or not
  Trace();  // initialisation finished
}

TesselVlessPlugin::~TesselVlessPlugin() {
  dispatcher_->Close();
  secretWorkers_.Join();
  programWorkers_.Join();
  workers_.Join();
  StopStatusThread();
  services_.engine->Stop();
  if (windowProcDelegateId_ != -1) {
    registrar_.UnregisterWindowProcDelegate(windowProcDelegateId_);
    windowProcDelegateId_ = -1;
  }
  {
    std::lock_guard lock(sinkMutex_);
    subscribed_ = false;
  }
  sideJobs_.JoinAll();
  workers_.Join();
}

bool TesselVlessPlugin::OnWindowMessage(std::uint32_t message, std::uintptr_t wparam) {
  // Windows may end the process after this message without running the destructor, so the proxy
  // settings are put back now. Returning false leaves the message to the other handlers.
  if (message == kEndSessionMessage && wparam != 0) services_.engine->RemoveLeftoverSystemProxy();
  return false;
}

void TesselVlessPlugin::HandleStatusSubscription(const channel::MethodCall& call,
                                                 MethodResult result) {
  if (call.method == "listen") {
    Trace();
    {
      std::lock_guard lock(sinkMutex_);
      // Set before the first event is sent, since SendStatus drops events while nobody is
      // subscribed. That event tells a new listener the current state at once instead of at the
      // next change.
      subscribed_ = true;
    }
    const channel::StatusEvent initial = channel::IdleStatus(running_.load(), generation_.load());
    Trace();
    SendStatus(initial);
    result.Success();
  } else if (call.method == "cancel") {
    Trace();
    {
      std::lock_guard lock(sinkMutex_);
      subscribed_ = false;
    }
    result.Success();
  } else {
    result.NotImplemented();
  }
}

void TesselVlessPlugin::SendStatus(const channel::StatusEvent& event) {
  // The lock is held during the send as well, so once a cancel has cleared subscribed_ no event is
  // still on its way out.
  std::lock_guard lock(sinkMutex_);
  if (!subscribed_) return;
  registrar_.Send(kStatusChannel, channel::EncodeSuccessEnvelope(channel::ToValue(event)));
}

void TesselVlessPlugin::PostAnswer(std::function<void()> answer) {
  // Coalescing is off because each answer belongs to its own call and is the only reply that call
  // gets.
  if (!dispatcher_->Post(std::move(answer), /*coalesce=*/false)) {
    native_diagnostics::Emit("TesselVless", "operation", "failure");
  }
}

void TesselVlessPlugin::PostStatus(const channel::StatusEvent& event) {
  // Whether anyone is subscribed is decided when the task runs, not when it is posted.
  if (!dispatcher_->Post([this, event] { SendStatus(event); }, /*coalesce=*/true)) {
    native_diagnostics::Emit("TesselVless", "operation", "failure");
  }
}

void TesselVlessPlugin::StopStatusThread() {
  {
    // The flag is atomic, yet it is set under the mutex: otherwise the notification could fall
    // between the loop's check and its wait, and the join would take up to a second longer.
    std::lock_guard lock(statusWakeMutex_);
    stopRequested_ = true;
  }
  statusWake_.notify_all();
  if (statusThread_.joinable()) statusThread_.join();
}

void TesselVlessPlugin::RunStart(const StartRequest& request, const SharedResult& result) {
  StopStatusThread();
  generation_ = request.generation;
  // A failed start must not keep reporting the connection that ran before it.
  running_ = false;
  Trace();  // mode chosen
  if (!request.bypassSubnets.empty()) Trace();

  if (!request.proxyOnly && !services_.engine->TunnelAvailable()) {
    native_diagnostics::Emit("TesselVless", "start", "failure");
    // Without rights the tunnel is possible after a restart with them: say so.
    const char* why = services_.system->IsElevated() ? "Full tunnel is not available in this build"
                                                     : "Full tunnel needs administrator rights";
    PostAnswer([result, why] { result->Error("TUNNEL_UNAVAILABLE", why); });
    return;
  }
  const TunnelBackend backend =
      request.nativeTun ? TunnelBackend::kBuiltIn : TunnelBackend::kTun2Socks;
  if (services_.engine->Start(request.config, request.proxyOnly, request.bypassSubnets,
                              backend)) {
    native_diagnostics::Emit("TesselVless", "start", "started");
    {
      std::lock_guard lock(statsMutex_);
      lastUplink_ = lastDownlink_ = uplinkRate_ = downlinkRate_ = 0;
      startedAt_ = std::chrono::steady_clock::now();
    }
    running_ = true;
    stopRequested_ = false;
    statusThread_ = std::thread([this, run = ++runNumber_] { SampleStatusLoop(run); });
    PostAnswer([result] { result->Success(false); });
    return;
  }

  std::string error = services_.engine->LastError();
  if (error.empty()) error = "Ядро не запустилось";
  native_diagnostics::Emit("TesselVless", "start", "failure");
  const char* code = request.nativeTun ? "NATIVE_TUN_START_FAILED" : "START_FAILED";
  PostAnswer([result, code, error] { result->Error(code, error); });
}

void TesselVlessPlugin::RunStop(const SharedResult& result) {
  EndRun();
  PostAnswer([result] { result->Success(false); });
}

void TesselVlessPlugin::RunLostConnection(std::uint64_t run) {
  // If run 3 is lost while a stop and a new start are already queued, runNumber_ is 4 by the time
  // this runs, and the new connection is left alone.
  if (run != runNumber_ || !running_) return;  // a stop or a later start came first
  native_diagnostics::Emit("TesselVless", "stop", "failure");
  // The engine still holds the system proxy and the configuration file; the
  // application learns of the loss from the status event and may reconnect.
  EndRun();
}

void TesselVlessPlugin::EndRun() {
  // With the sampling thread joined first, no connected event can be posted after the idle event
  // below.
  StopStatusThread();
  services_.engine->Stop();
  running_ = false;
  {
    std::lock_guard lock(statsMutex_);
    lastUplink_ = lastDownlink_ = uplinkRate_ = downlinkRate_ = 0;
  }
  PostStatus(channel::IdleStatus(false, generation_.load()));
}

void TesselVlessPlugin::SampleStatusLoop(std::uint64_t run) {
  while (!stopRequested_ && running_) {
    // The loss is submitted rather than handled here because EndRun joins this very thread, and a
    // thread cannot join itself. If the queue is full, the loop waits and tries again on its next
    // turn.
    if (!services_.engine->EndedByItself()) {
      SampleOnce();
    } else if (workers_.Submit([this, run] { RunLostConnection(run); })) {
      // The operation thread winds the run up; sampling a dead core is over.
      return;
    }
    std::unique_lock lock(statusWakeMutex_);
    // A stop request ends the wait early; otherwise it sets the pace of one sample a second.
    statusWake_.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::seconds(1),
                           [this] { return stopRequested_.load(); });
  }
}

void TesselVlessPlugin::SampleOnce() {
  {
    std::lock_guard lock(sinkMutex_);
    if (!subscribed_ || !running_) return;
  }
  std::lock_guard lock(statsMutex_);
  const auto elapsed = std::chrono::steady_clock::now() - startedAt_;
  const TrafficTotals totals = services_.engine->GetTrafficStats();
  // The rate is the plain difference between two samples, not divided by elapsed time: a total of
  // 5000 after 3000 gives 2000.
  uplinkRate_ = totals.uplink - lastUplink_;
  downlinkRate_ = totals.downlink - lastDownlink_;
  lastUplink_ = totals.uplink;
  lastDownlink_ = totals.downlink;
  channel::StatusEvent event;
  // The cast cuts off fractions, so 2.9 seconds is reported as 2.
  event.secondsSinceReady = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  event.uplinkRate = uplinkRate_;
  event.downlinkRate = downlinkRate_;
  event.uplinkTotal = totals.uplink;
  event.downlinkTotal = totals.downlink;
  event.connected = true;
  event.generation = generation_.load();
  PostStatus(event);
}

}  // namespace orvantis
