// The method table of the `tessel_vless` channel: argument checks, error codes
// and messages, and where each method runs.

#include <string_view>
#include <utility>

#include "plugin/frame/call_arguments.h"
#include "plugin/frame/kill_switch_state.h"
#include "plugin/frame/tessel_vless_plugin.h"
#include "plugin/platform/executable_path.h"
#include "plugin/platform/ipv4_network.h"
#include "plugin/system/native_diagnostics.h"

namespace orvantis {
namespace {

constexpr char kInvalidArguments[] = "INVALID_ARGUMENTS";
// As many networks as the application ever resolves a bypass list into.
constexpr std::size_t kMostBypassSubnets = 256;
// The outbound that sends chosen applications past the tunnel, as it appears
// quoted in a prepared configuration.
constexpr std::string_view kDirectAppsTag = "\"orvantis-direct-apps\"";

// Takes no parameters, so no configuration, address or key from a call can reach the log through
// it.
void Trace() { native_diagnostics::Emit("TesselVless", "operation", "raw_suppressed"); }

std::string InvalidArgumentsFor(std::string_view method) {
  return "Invalid arguments for " + std::string(method);
}

// Maps a read outcome to one channel answer. An absent key is a success without a value, so the
// application can tell "nothing stored" from the two error codes. HandleSecret calls it from a
// posted task, on the UI thread.
void AnswerSecretRead(const SecretReadResult& read, MethodResult& result) {
  switch (read.status) {
    case SecretReadStatus::kFound:
      result.Success(read.value);
      break;
    case SecretReadStatus::kAbsent:
      result.Success();
      break;
    case SecretReadStatus::kFailed:
      result.Error("SECRET_READ_FAILED", "Secure storage read failed");
      break;
    case SecretReadStatus::kUnavailable:
      result.Error("SECRET_STORE_UNAVAILABLE", "No secure storage is running");
      break;
  }
}

}  // namespace

// Compares the method name with each known one in turn. Short queries are answered in place; for
// the rest the result is moved into a handler, which then owes the answer, so result must not be
// touched here after such a move.
void TesselVlessPlugin::HandleMethodCall(const channel::MethodCall& call, MethodResult result) {
  const std::string& method = call.method;
  const channel::Value& args = call.arguments;

  if (method == "requestPermission") {
    result.Success(true);
  } else if (method == "initializeVless") {
    // Only the kind of the arguments is checked; nothing inside the map is read.
    if (!args.Is<channel::Map>()) {
      result.Error(kInvalidArguments, InvalidArgumentsFor(method));
      return;
    }
    Trace();
    result.Success(channel::Map{{channel::Value("status_generation"), channel::Value(true)}});
  } else if (method == "startVless") {
    StartVless(args, std::move(result));
  } else if (method == "stopVless") {
    StopVless(std::move(result));
  } else if (method == "getServerDelay" || method == "getConnectedServerDelay") {
    MeasureDelay(call, std::move(result));
  } else if (method == "getCoreVersion") {
    AnswerCoreVersion(std::move(result));
  } else if (method == "isElevated") {
    result.Success(services_.system->IsElevated());
  } else if (method == "autostartGet") {
    result.Success(services_.system->AutostartGet());
  } else if (method == "autostartSet") {
    // The fallback is false, so a call without "enabled" asks for autostart to be turned off.
    result.Success(services_.system->AutostartSet(ReadBool(args, "enabled", false)));
  } else if (method == "killSwitchArm") {
    ArmKillSwitch(args, std::move(result));
  } else if (method == "killSwitchDisarm") {
    DisarmKillSwitch(std::move(result));
  } else if (method == "killSwitchState") {
    // Reads the shared state without taking KillSwitchMutex, so asking for it does not wait for an
    // arming that is still running. This is how the application learns the outcome of
    // killSwitchArm.
    result.Success(static_cast<std::int32_t>(KillSwitchStateValue().load()));
  } else if (method == "killSwitchArmed") {
    result.Success(services_.killSwitch->ArmedFlag());
  } else if (method == "secretRead" || method == "secretWrite" || method == "secretDelete") {
    HandleSecret(call, std::move(result));
  } else if (method == "restartElevated") {
    // The elevated copy takes over: the core must end and the user's proxy
    // come back before this process goes.
    result.Success(services_.system->RestartElevated([engine = services_.engine] { engine->Stop(); }));
  } else {
    result.NotImplemented();
  }
}

void TesselVlessPlugin::StartVless(const channel::Value& args, MethodResult result) {
  if (!args.Is<channel::Map>()) {
    result.Error(kInvalidArguments, InvalidArgumentsFor("startVless"));
    return;
  }
  const channel::Value* remark = args.Find("remark");
  const channel::Value* config = args.Find("config");
  if (remark == nullptr || config == nullptr) {
    result.Error(kInvalidArguments, "Missing remark or config");
    return;
  }
  if (!remark->Is<std::string>() || !config->Is<std::string>()) {
    result.Error(kInvalidArguments, InvalidArgumentsFor("startVless"));
    return;
  }

  StartRequest request;
  request.config = *config->As<std::string>();
  request.proxyOnly = ReadBool(args, "proxy_only", false);
  request.nativeTun = ReadBool(args, "native_tun", false);
  request.bypassSubnets = ReadNonEmptyTexts(args, "bypass_subnets");
  if (request.bypassSubnets.size() > kMostBypassSubnets) {
    result.Error(kInvalidArguments, "Too many bypass subnets");
    return;
  }
  for (const std::string& subnet : request.bypassSubnets) {
    if (!platform::ParseIpv4Network(subnet)) {
      result.Error(kInvalidArguments, "Invalid bypass subnet: " + subnet);
      return;
    }
  }
  if (request.nativeTun && services_.killSwitch->ArmedFlag() &&
      request.config.find(kDirectAppsTag) != std::string::npos) {
    Trace();
    result.Error("KILL_SWITCH_DIRECT_REJECTED", "Прямой обход отключён: включён kill switch");
    return;
  }
  request.generation = ReadInteger(args, "generation", 0);

  auto shared = std::make_shared<MethodResult>(std::move(result));
  if (!workers_.Submit([this, request = std::move(request), shared] { RunStart(request, shared); })) {
    shared->Error(kBusy, kBusyMessage);
  }
}

// Goes to the same workers as a start, so the engine is not stopped on the UI thread.
void TesselVlessPlugin::StopVless(MethodResult result) {
  native_diagnostics::Emit("TesselVless", "stop", "event");
  auto shared = std::make_shared<MethodResult>(std::move(result));
  if (!workers_.Submit([this, shared] { RunStop(shared); })) shared->Error(kBusy, kBusyMessage);
}

// Serves both delay methods and answers later with whatever number the engine returns, negative
// ones included.
void TesselVlessPlugin::MeasureDelay(const channel::MethodCall& call, MethodResult result) {
  const bool connected = call.method == "getConnectedServerDelay";
  const channel::Value& args = call.arguments;
  std::optional<std::string> url = ReadText(args, "url");
  // The connected variant takes no configuration, so a placeholder fills the optional and the
  // shared check below tests only what the call really needs: a url alone, or a url and a config.
  std::optional<std::string> config = connected ? std::string() : ReadText(args, "config");
  if (!args.Is<channel::Map>() || !url || !config) {
    result.Error(kInvalidArguments, InvalidArgumentsFor(call.method));
    return;
  }
  auto shared = std::make_shared<MethodResult>(std::move(result));
  std::shared_ptr<Engine> engine = services_.engine;
  sideJobs_.Start([this, engine, connected, url = std::move(*url),
                       config = std::move(*config), shared] {
    const int delay =
        connected ? engine->GetConnectedServerDelay(url) : engine->GetServerDelay(config, url);
    // The measurement ran on a side-job thread, and channel answers must be sent from the UI
    // thread.
    PostAnswer([shared, delay] { shared->Success(static_cast<std::int32_t>(delay)); });
  });
}

void TesselVlessPlugin::AnswerCoreVersion(MethodResult result) {
  // Asking the core may take seconds (it is started once when not running).
  auto shared = std::make_shared<MethodResult>(std::move(result));
  // The job holds its own reference to the engine, and its answer goes back through PostAnswer
  // like a delay measurement.
  sideJobs_.Start([this, engine = services_.engine, shared] {
    std::string version = engine->GetCoreVersion();
    Trace();
    PostAnswer([shared, version = std::move(version)] { shared->Success(version); });
  });
}

void TesselVlessPlugin::ArmKillSwitch(const channel::Value& args, MethodResult result) {
  std::string node = ReadTextOr(args, "node", "");
  std::string path = platform::CurrentExecutablePath();
  KillSwitchStateValue() = static_cast<std::int32_t>(KillSwitchArming::kArming);
  // Arming may take seconds of firewall commands; it must not hold the UI
  // thread, and it shares the service so it may outlive this plugin object.
  std::thread([killSwitch = services_.killSwitch, path = std::move(path), node = std::move(node),
               epoch = KillSwitchEpoch().load()] {
    std::lock_guard lock(KillSwitchMutex());
    if (KillSwitchEpoch().load() != epoch) return;
    const bool armed = killSwitch->Arm(path, node);
    KillSwitchStateValue() =
        static_cast<std::int32_t>(armed ? KillSwitchArming::kArmed : KillSwitchArming::kFailed);
  }).detach();
  result.Success(true);
}

void TesselVlessPlugin::DisarmKillSwitch(MethodResult result) {
  ++KillSwitchEpoch();
  // Removing a block can take long firewall commands: never on the UI thread.
  auto shared = std::make_shared<MethodResult>(std::move(result));
  sideJobs_.Start([this, killSwitch = services_.killSwitch, shared] {
    bool disarmed = false;
    {
      std::lock_guard lock(KillSwitchMutex());
      disarmed = killSwitch->Disarm();
      // A block that could not be removed may still be there: still armed.
      KillSwitchStateValue() = static_cast<std::int32_t>(disarmed ? KillSwitchArming::kOff : KillSwitchArming::kArmed);
    }
    PostAnswer([shared, disarmed] { shared->Success(disarmed); });
  });
}

// Handles read, write and delete through one worker queue. The method name is copied into the job,
// because the call is only borrowed for the length of this function.
void TesselVlessPlugin::HandleSecret(const channel::MethodCall& call, MethodResult result) {
  std::string key = ReadTextOr(call.arguments, "key", "");
  std::string value = ReadTextOr(call.arguments, "value", "");
  // Refused before anything is queued, so the secret store is not asked about an empty key.
  if (key.empty()) {
    result.Error("bad_args", "нужен непустой ключ");
    return;
  }
  // A locked keyring may wait for the user; the store is asked off the UI
  // thread, one call at a time in the order asked, so a read sees every
  // earlier write.
  auto shared = std::make_shared<MethodResult>(std::move(result));
  const bool queued = secretWorkers_.Submit([this, system = services_.system, method = call.method,
                                             key = std::move(key), value = std::move(value), shared] {
    if (method == "secretWrite") {
      const bool written = system->SecretWrite(key, value);
      PostAnswer([shared, written] { shared->Success(written); });
    } else if (method == "secretDelete") {
      const bool deleted = system->SecretDelete(key);
      PostAnswer([shared, deleted] { shared->Success(deleted); });
    } else {
      // The read happens while the closure is being built, so it runs here on the secret thread;
      // only the finished outcome travels to the UI thread. Calling SecretRead inside the closure
      // body would block the UI thread instead.
      PostAnswer([shared, read = system->SecretRead(key)] { AnswerSecretRead(read, *shared); });
    }
  });
  if (!queued) shared->Error(kBusy, kBusyMessage);
}

}  // namespace orvantis
