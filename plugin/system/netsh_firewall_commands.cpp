#include "plugin/system/netsh_firewall_commands.h"

#include <algorithm>

namespace orvantis {
namespace {

constexpr std::string_view kAddRule = "advfirewall firewall add rule name=\"";
constexpr std::string_view kAllowOut = "\" dir=out action=allow ";
constexpr std::string_view kEverywhere = " enable=yes profile=any";
constexpr std::uint32_t kBitsPerProfile = 2;

std::string AllowRule(std::string_view name, std::string_view target) {
  std::string command(kAddRule);
  command += name;
  command += kAllowOut;
  command += target;
  command += kEverywhere;
  return command;
}

std::string_view ProfileWord(platform::FirewallProfile profile) {
  switch (profile) {
    case platform::FirewallProfile::kDomain:
      return "domainprofile";
    case platform::FirewallProfile::kPrivate:
      return "privateprofile";
    case platform::FirewallProfile::kPublic:
      break;
  }
  return "publicprofile";
}

}  // namespace

std::string DeleteRuleCommand(std::string_view name) {
  return "advfirewall firewall delete rule name=\"" + std::string(name) + "\"";
}

std::optional<std::string> ProgramRuleCommand(const std::filesystem::path& program) {
  const std::u8string utf8 = program.u8string();
  const std::string text(utf8.begin(), utf8.end());
  const bool readable = std::none_of(
      text.begin(), text.end(), [](char c) { return c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  if (!program.is_absolute() || !readable) return std::nullopt;
  return AllowRule(kProgramRuleName, "program=\"" + text + "\"");
}

std::string LoopbackRuleCommand() { return AllowRule(kLoopbackRuleName, "remoteip=127.0.0.1,::1"); }

std::string NodeRuleCommand(const std::vector<std::string>& nodes) {
  std::string list;
  for (const std::string& node : nodes) list += (list.empty() ? "" : ",") + node;
  return AllowRule(kNodeRuleName, "remoteip=" + list);
}

std::string BlockPolicyCommand() { return "advfirewall set allprofiles firewallpolicy blockinbound,blockoutbound"; }

std::string RestorePolicyCommand(platform::FirewallProfile profile, const platform::DefaultActions& actions) {
  return "advfirewall set " + std::string(ProfileWord(profile)) + " firewallpolicy " +
         (actions.blockInbound ? "blockinbound," : "allowinbound,") +
         (actions.blockOutbound ? "blockoutbound" : "allowoutbound");
}

std::uint32_t EncodePolicy(const platform::FirewallPolicy& policy) {
  std::uint32_t number = 0;
  for (std::size_t at = 0; at < policy.size(); ++at) {
    const std::uint32_t bits = (policy[at].blockInbound ? 1u : 0u) | (policy[at].blockOutbound ? 2u : 0u);
    number |= bits << (kBitsPerProfile * at);
  }
  return number;
}

std::optional<platform::FirewallPolicy> DecodePolicy(std::uint32_t number) {
  platform::FirewallPolicy policy;
  if (number >> (kBitsPerProfile * policy.size()) != 0) return std::nullopt;
  for (std::size_t at = 0; at < policy.size(); ++at) {
    const std::uint32_t bits = number >> (kBitsPerProfile * at);
    policy[at] = {(bits & 1u) != 0, (bits & 2u) != 0};
  }
  return policy;
}

}  // namespace orvantis
