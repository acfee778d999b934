#pragma once
// The Windows kill switch's netsh commands (the text after the program,
// handed over verbatim: netsh reads name="..." itself, not by the C
// runtime's quoting rules) and the default policy it saves before its block.
//
// All rules are outbound allows under a few fixed names, so a disarm (or the
// next arm) deletes them by name whatever a crash left.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/platform/firewall_state.h"

namespace orvantis {

inline constexpr char kProgramRuleName[] = "Orvantis KillSwitch: приложение";  // one per allowed program
inline constexpr char kLoopbackRuleName[] = "Orvantis KillSwitch: петля";
inline constexpr char kNodeRuleName[] = "Orvantis KillSwitch: узел";
// Never added by this version; deleted so a rule under it cannot outlive a disarm.
inline constexpr char kBypassRuleName[] = "Orvantis KillSwitch: обход";
inline constexpr std::array<std::string_view, 4> kKillSwitchRuleNames{kProgramRuleName, kLoopbackRuleName,
                                                                      kNodeRuleName, kBypassRuleName};

std::string DeleteRuleCommand(std::string_view name);
// None for a program netsh could read otherwise: not an absolute path, or
// holding a quote or a control character.
std::optional<std::string> ProgramRuleCommand(const std::filesystem::path& program);
std::string LoopbackRuleCommand();
// `nodes` as ParseNodeAddresses gives them, at least one.
std::string NodeRuleCommand(const std::vector<std::string>& nodes);
std::string BlockPolicyCommand();
std::string RestorePolicyCommand(platform::FirewallProfile profile, const platform::DefaultActions& actions);

// Windows' own defaults, for a block whose saved policy is lost.
inline constexpr platform::FirewallPolicy kWindowsDefaultPolicy{};

// The policy as one number (two bits a profile, block = 1), so it is
// stored as one value and never half-written; none for a number no policy gives.
std::uint32_t EncodePolicy(const platform::FirewallPolicy& policy);
std::optional<platform::FirewallPolicy> DecodePolicy(std::uint32_t number);

}  // namespace orvantis
