#include "plugin/system/netsh_kill_switch.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "plugin/platform/node_addresses.h"
#include "plugin/platform/persistent_flags.h"
#include "plugin/platform/run_with_deadline.h"
#include "plugin/platform/win/persistent_numbers.h"
#include "plugin/system/native_diagnostics.h"
#include "plugin/system/netsh_firewall_commands.h"

namespace orvantis {
namespace {

using native_diagnostics::KillSwitchRefusal;

void Record(const char* phase, const char* event) { native_diagnostics::Emit("VpnService", phase, event); }

bool Refuse(KillSwitchRefusal reason) {
  native_diagnostics::ReportKillSwitchRefusal(reason);
  return false;
}

// The allow rules for the application and its helpers, each program once;
// none when one of them could not be passed to netsh.
std::optional<std::vector<std::string>> ProgramRules(const std::filesystem::path& application,
                                                     const std::vector<std::filesystem::path>& helpers) {
  std::vector<std::filesystem::path> programs{application};
  for (const std::filesystem::path& helper : helpers) {
    if (std::find(programs.begin(), programs.end(), helper) == programs.end()) programs.push_back(helper);
  }
  std::vector<std::string> rules;
  for (const std::filesystem::path& program : programs) {
    std::optional<std::string> rule = ProgramRuleCommand(program);
    if (!rule) return std::nullopt;
    rules.push_back(std::move(*rule));
  }
  return rules;
}

std::optional<platform::FirewallPolicy> SavedPolicy() {
  const std::optional<std::uint32_t> number = system::ReadNumber(kKillSwitchSavedPolicy);
  return number ? DecodePolicy(*number) : std::nullopt;
}

// While a block may stand (the flag set), the policy now in force may be
// the block itself: the one saved before it is kept, and without one the
// system's default is saved, never the block.
bool SavePolicy(const platform::FirewallPolicy& current) {
  if (!system::ReadFlag(kKillSwitchArmedFlag)) {
    return system::WriteNumber(kKillSwitchSavedPolicy, EncodePolicy(current));
  }
  if (SavedPolicy()) return true;
  return system::WriteNumber(kKillSwitchSavedPolicy, EncodePolicy(kWindowsDefaultPolicy));
}

}  // namespace

NetshKillSwitch::NetshKillSwitch(NetshKillSwitchSetup setup) : setup_(std::move(setup)) {}

bool NetshKillSwitch::Arm(const std::string& applicationPath, const std::string& node) {
  const std::optional<std::vector<std::string>> nodes = platform::ParseNodeAddresses(node);
  const std::optional<std::vector<std::string>> programRules =
      applicationPath.empty()
          ? std::nullopt
          : ProgramRules(std::filesystem::u8path(applicationPath),
                         setup_.helperPrograms ? setup_.helperPrograms() : std::vector<std::filesystem::path>{});
  if (!nodes || !programRules) return Refuse(KillSwitchRefusal::InvalidArguments);
  if (!setup_.elevated || !setup_.elevated()) return Refuse(KillSwitchRefusal::NotElevated);
  std::error_code error;
  if (!setup_.netsh.is_absolute() || !std::filesystem::is_regular_file(setup_.netsh, error)) {
    Record("start", "failure");
    return false;
  }
  const std::optional<platform::FirewallState> state = setup_.firewall ? setup_.firewall->Read() : std::nullopt;
  if (!state) return Refuse(KillSwitchRefusal::FirewallUnknown);
  if (std::find(state->enabled.begin(), state->enabled.end(), false) != state->enabled.end()) {
    return Refuse(KillSwitchRefusal::FirewallOff);
  }
  if (state->groupPolicyOverride) return Refuse(KillSwitchRefusal::GroupPolicy);

  if (!SavePolicy(state->policy) || !system::WriteFlag(kKillSwitchArmedFlag, true)) {
    Record("start", "storage_failure");
    return false;
  }
  // Whatever an earlier arm or a crash left goes first: arming twice leaves one set.
  DeleteRules();
  for (const std::string& rule : *programRules) {
    if (!Run(rule)) return Undo();
  }
  if (!Run(LoopbackRuleCommand())) return Undo();
  if (!nodes->empty() && !Run(NodeRuleCommand(*nodes))) return Undo();
  if (!Run(BlockPolicyCommand())) return Undo();
  Record("start", "raw_suppressed");
  return true;
}

bool NetshKillSwitch::Disarm() {
  if (system::ReadFlag(kKillSwitchArmedFlag)) {
    const platform::FirewallPolicy policy = SavedPolicy().value_or(kWindowsDefaultPolicy);
    bool restored = true;
    // Every profile is tried, so one refusal does not keep the others blocked.
    for (const platform::FirewallProfile profile : platform::kFirewallProfiles) {
      restored = Run(RestorePolicyCommand(profile, policy[static_cast<std::size_t>(profile)])) && restored;
    }
    if (!restored) {
      Record("stop", "failure");
      return false;
    }
  }
  DeleteRules();
  if (!system::WriteFlag(kKillSwitchArmedFlag, false)) return false;
  system::DeleteNumber(kKillSwitchSavedPolicy);
  return true;
}

bool NetshKillSwitch::ArmedFlag() { return system::ReadFlag(kKillSwitchArmedFlag); }

bool NetshKillSwitch::Run(const std::string& command) const {
  platform::ProcessOptions options;
  options.program = setup_.netsh;
  options.verbatimArguments = command;
  const platform::CommandResult result = platform::RunWithDeadline(options, setup_.deadline);
  return result.started && !result.timedOut && result.exitCode == 0;
}

void NetshKillSwitch::DeleteRules() const {
  // netsh answers 1 when no rule has the name, which is no failure here.
  for (const std::string_view name : kKillSwitchRuleNames) Run(DeleteRuleCommand(name));
}

bool NetshKillSwitch::Undo() {
  Record("start", "failure");
  Disarm();
  return false;
}

}  // namespace orvantis
