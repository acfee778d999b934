#pragma once
// The Windows kill switch on a recording stand-in planted as netsh.exe (see
// recording_standin.cpp), a fake of the firewall's state and the real
// registry values beside the flags, which every fixture removes before and
// after. Replay tells what the recorded commands would have left in a
// firewall that obeys each of them but those holding a given text.

#include <windows.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/system/netsh_kill_switch.h"
#include "tests/plugin/system/log_files.h"
#include "tests/plugin/windows/process_checks.h"

namespace orvantis::testing {

inline constexpr wchar_t kFlagsKey[] = L"Software\\Orvantis";
inline constexpr char kApplication[] = "C:\\Program Files\\Orvantis\\orvantis.exe";
inline constexpr char kCore[] = "C:\\Program Files\\Orvantis\\xray\\xray.exe";
inline constexpr char kTun2Socks[] = "C:\\Program Files\\Orvantis\\tun2socks.exe";
inline constexpr std::string_view kAddRule = "advfirewall firewall add rule ";

class FakeFirewall final : public platform::FirewallStateSource {
 public:
  std::optional<platform::FirewallState> Read() override { return state; }

  // The person's own policy, different in every profile.
  std::optional<platform::FirewallState> state = platform::FirewallState{
      .enabled = {true, true, true},
      .policy = {platform::DefaultActions{true, false}, platform::DefaultActions{false, false},
                 platform::DefaultActions{true, true}},
  };
};

// A firewall as netsh commands leave it: its rules (each add command's text
// after "add rule ") and each profile's default actions.
struct ReplayedFirewall {
  std::multiset<std::string> rules;
  std::map<std::string, std::string> policy{{"domainprofile", "blockinbound,allowoutbound"},
                                            {"privateprofile", "allowinbound,allowoutbound"},
                                            {"publicprofile", "blockinbound,blockoutbound"}};
};

inline std::string RuleName(std::string_view rule) {
  const std::size_t start = rule.find("name=\"") + 6;
  return std::string(rule.substr(start, rule.find('"', start) - start));
}

inline ReplayedFirewall Replay(const std::vector<std::string>& commands, std::string_view failing = {},
                               ReplayedFirewall firewall = {}) {
  constexpr std::string_view kDelete = "advfirewall firewall delete rule ";
  constexpr std::string_view kSet = "advfirewall set ";
  for (const std::string& command : commands) {
    if (!failing.empty() && command.find(failing) != std::string::npos) continue;
    if (command.starts_with(kAddRule)) {
      firewall.rules.insert(command.substr(kAddRule.size()));
    } else if (command.starts_with(kDelete)) {
      const std::string name = RuleName(command);
      std::erase_if(firewall.rules, [&](const std::string& rule) { return RuleName(rule) == name; });
    } else if (command.starts_with(kSet)) {
      const std::string profile = command.substr(kSet.size(), command.find(' ', kSet.size()) - kSet.size());
      const std::string actions = command.substr(command.rfind(' ') + 1);
      for (auto& [name, value] : firewall.policy) {
        if (profile == "allprofiles" || profile == name) value = actions;
      }
    }
  }
  return firewall;
}

// A value under the flags' key: its type and, for a REG_DWORD, its number.
struct StoredValue {
  DWORD type = REG_NONE;
  DWORD number = 0;
  friend bool operator==(const StoredValue&, const StoredValue&) = default;
};

inline std::optional<StoredValue> Stored(const wchar_t* name) {
  BYTE data[64] = {};
  DWORD size = sizeof data;
  StoredValue value;
  if (RegGetValueW(HKEY_CURRENT_USER, kFlagsKey, name, RRF_RT_ANY, &value.type, data, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  if (value.type == REG_DWORD) value.number = *reinterpret_cast<const DWORD*>(data);
  return value;
}

inline void Forget(const wchar_t* name) { RegDeleteKeyValueW(HKEY_CURRENT_USER, kFlagsKey, name); }

class KillSwitchTest : public ::testing::Test {
 protected:
  KillSwitchTest() {
    ForgetValues();
    std::filesystem::copy_file(ProgramFolder() / "orvantis_standin_command.exe", netsh_);
  }
  ~KillSwitchTest() override { ForgetValues(); }

  static void ForgetValues() {
    Forget(L"KillSwitchArmed");
    Forget(L"KillSwitchSavedPolicy");
  }

  NetshKillSwitchSetup SwitchSetup() {
    return {.netsh = netsh_,
            .deadline = std::chrono::seconds(15),
            .helperPrograms =
                [] {
                  return std::vector<std::filesystem::path>{kCore, kTun2Socks};
                },
            .elevated = [this] { return elevated_; },
            .firewall = firewall_};
  }

  // The recorded commands after the program's path, which must be exactly netsh_.
  std::vector<std::string> Recorded() const {
    std::vector<std::string> commands;
    const std::string program = netsh_.string() + " ";
    for (const std::string& line : native_diagnostics::testing::ReadLines(netsh_.wstring() + L".args")) {
      EXPECT_TRUE(line.starts_with(program)) << line;
      commands.push_back(line.substr(program.size()));
    }
    return commands;
  }
  void ForgetRecord() const { std::filesystem::remove(netsh_.wstring() + L".args"); }

  // The stand-in exits with `code` for commands holding `text`.
  void Fail(const std::string& text, int code = 1) const {
    native_diagnostics::testing::WriteFile(netsh_.wstring() + L".when", text);
    native_diagnostics::testing::WriteFile(netsh_.wstring() + L".exit", std::to_string(code));
  }
  void Mend() const {
    std::filesystem::remove(netsh_.wstring() + L".when");
    std::filesystem::remove(netsh_.wstring() + L".exit");
  }

  const native_diagnostics::testing::TempFolder folder_;
  const std::filesystem::path netsh_ = folder_.path / "netsh.exe";
  const std::shared_ptr<FakeFirewall> firewall_ = std::make_shared<FakeFirewall>();
  bool elevated_ = true;
};

}  // namespace orvantis::testing
