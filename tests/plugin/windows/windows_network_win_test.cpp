// The system's side of the Windows tunnel's network under Wine, for what
// Wine really does. Wine 8's iphlpapi answers GetBestRoute2 with
// ERROR_NOT_SUPPORTED (the older GetBestRoute answers instead) and lists its
// adapters with their name servers through GetAdaptersAddresses; it lacks
// InitializeUnicastIpAddressEntry, CreateUnicastIpAddressEntry,
// InitializeIpInterfaceEntry, GetIpInterfaceEntry and SetIpInterfaceEntry
// (a call would end this program), so AddAddress and SetInterfaceMetric
// are not run here. netsh runs by the path it is given; a stand-in records
// its arguments, and the path the plugin gives is the system folder's.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "plugin/platform/win/system_windows_network.h"
#include "tests/plugin/system/log_files.h"
#include "tests/plugin/windows/process_checks.h"

namespace orvantis::platform {
namespace {

using namespace std::chrono_literals;
using native_diagnostics::testing::ReadLines;
using native_diagnostics::testing::TempFolder;
using native_diagnostics::testing::WriteFile;

class WindowsNetworkTest : public ::testing::Test {
 protected:
  WindowsNetworkTest() {
    std::filesystem::copy_file(testing::ProgramFolder() / "orvantis_standin_command.exe", netsh_);
  }

  std::vector<std::string> Commands() const { return ReadLines(netsh_.wstring() + L".args"); }

  const TempFolder folder_;
  const std::filesystem::path netsh_ = folder_.path / "netsh.exe";
  SystemWindowsNetwork network_{netsh_};
};

TEST_F(WindowsNetworkTest, NetshIsTheSystemFolders) {
  wchar_t system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::optional<std::filesystem::path> netsh = SystemNetshPath();
  ASSERT_TRUE(netsh);
  EXPECT_TRUE(netsh->is_absolute());
  EXPECT_EQ(*netsh, std::filesystem::path(system) / L"netsh.exe");
}

TEST_F(WindowsNetworkTest, NameServersGoThroughNetshOneCommandEach) {
  ASSERT_TRUE(network_.SetDnsServers("tessel_vless_tun", {"1.1.1.1", "8.8.8.8"}, 10s).ok());
  const std::string program = netsh_.string();
  EXPECT_EQ(Commands(), (std::vector<std::string>{
                            program + " interface ip set dns name=tessel_vless_tun static 1.1.1.1 primary validate=no",
                            program + " interface ip add dns name=tessel_vless_tun 8.8.8.8 index=2 validate=no"}));
}

TEST_F(WindowsNetworkTest, NetshIsNotRunForRefusedArgumentsAndItsFailureCounts) {
  EXPECT_EQ(network_.SetDnsServers("Ethernet", {"1.1.1.1"}, 10s).error, NetworkError::kInvalid);
  EXPECT_EQ(network_.SetDnsServers("tessel_vless_tun", {"1.1.1.1 & calc"}, 10s).error, NetworkError::kInvalid);
  SystemWindowsNetwork relative{"netsh.exe"};
  EXPECT_EQ(relative.SetDnsServers("tessel_vless_tun", {"1.1.1.1"}, 10s).error, NetworkError::kInvalid);
  EXPECT_EQ(Commands(), std::vector<std::string>{});

  WriteFile(netsh_.wstring() + L".exit", "1");
  const NetworkResult failed = network_.SetDnsServers("tessel_vless_tun", {"1.1.1.1", "8.8.8.8"}, 10s);
  EXPECT_EQ(failed.error, NetworkError::kFailed);
  EXPECT_EQ(failed.systemError, 1u);
  EXPECT_EQ(Commands().size(), 1u);  // the second command is never run after the first failed
}

TEST_F(WindowsNetworkTest, QueriesWineAnswers) {
  const std::optional<BestRoute> route = network_.BestRouteTo(0x08080808);
  ASSERT_TRUE(route);
  EXPECT_NE(route->interfaceIndex, 0u);
  EXPECT_FALSE(network_.FindAdapter("tessel_vless_tun"));
  EXPECT_FALSE(network_.FindAdapter(""));
  EXPECT_EQ(network_.DnsServers(0), std::vector<std::uint32_t>{});
}

TEST_F(WindowsNetworkTest, WintunOnlyByAFullPathThatExists) {
  EXPECT_EQ(network_.ReleaseWintunAdapter("wintun.dll", "orvantis").error, NetworkError::kInvalid);
  EXPECT_EQ(network_.ReleaseWintunAdapter(folder_.path / "wintun.dll", "orvantis").error, NetworkError::kNotFound);
}

}  // namespace
}  // namespace orvantis::platform
