// A stand-in for the proxy core on Windows, where the real core cannot run
// under Wine for the tests. It accepts only what the plugin runs:
//   xray.exe -config FILE                      serve the SOCKS/HTTP inbounds and the api port
//   xray.exe api statsquery -s HOST:PORT -pattern ""   print the proxy traffic counters
//   xray.exe -version | version                print the version line

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/standin_core/config_scan.h"
#include "tests/support/standin_core/relay.h"
#include "tests/support/standin_core/stats_server.h"

namespace {

using namespace orvantis;

int Fail(const char* message) {
  std::fprintf(stderr, "xray stand-in: %s\n", message);
  return 1;
}

// Accepts clients for one inbound until the process ends, each on its own thread.
void AcceptClients(testing::UniqueSocket listener, bool socks, standin::TrafficCounters& counters) {
  for (;;) {
    testing::UniqueSocket client(accept(listener.get(), nullptr, nullptr));
    if (!client.valid()) continue;
    std::thread([client = std::move(client), socks, &counters]() mutable {
      if (socks) standin::ServeSocksClient(std::move(client), counters);
      else standin::ServeHttpClient(std::move(client), counters);
    }).detach();
  }
}

// The arguments in UTF-8: the configuration's path may hold any character,
// which main's narrow arguments would lose.
std::vector<std::string> Arguments() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
    arg.pop_back();  // the terminator
    args.push_back(std::move(arg));
  }
  LocalFree(wide);
  return args;
}

int Serve(const std::string& file) {
  std::ifstream in(std::filesystem::u8path(file), std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::optional<standin::CoreConfig> config = standin::ScanCoreConfig(text);
  if (!in || !config) return Fail("cannot read the configuration");

  static standin::TrafficCounters counters;
  // Everything is bound before anything is served, so a taken port fails the start.
  std::vector<std::pair<testing::UniqueSocket, bool>> inbounds;
  for (const standin::Inbound& inbound : config->inbounds) {
    if (inbound.protocol != "socks" && inbound.protocol != "http") continue;
    testing::UniqueSocket listener = testing::ListenLoopback(static_cast<std::uint16_t>(inbound.port));
    if (!listener.valid()) return Fail("an inbound port is taken");
    inbounds.emplace_back(std::move(listener), inbound.protocol == "socks");
  }
  testing::UniqueSocket api;
  if (config->apiPort != 0) {
    api = testing::ListenLoopback(static_cast<std::uint16_t>(config->apiPort));
    if (!api.valid()) return Fail("the api port is taken");
  }

  std::vector<std::thread> threads;
  for (auto& [listener, socks] : inbounds) {
    threads.emplace_back(AcceptClients, std::move(listener), socks, std::ref(counters));
  }
  if (api.valid()) threads.emplace_back(standin::ServeStats, std::move(api), std::cref(counters));
  std::printf("stand-in core serving\n");
  std::fflush(stdout);
  for (std::thread& thread : threads) thread.join();  // they run until the process is killed
  return 0;
}

int StatsQuery(const std::vector<std::string>& args) {
  // api statsquery -s HOST:PORT -pattern ""
  if (args.size() != 6 || args[1] != "statsquery" || args[2] != "-s" || args[4] != "-pattern") {
    return Fail("usage: api statsquery -s HOST:PORT -pattern \"\"");
  }
  const std::size_t colon = args[3].rfind(':');
  if (colon == std::string::npos) return Fail("no port in the api address");
  const std::optional<standin::Totals> totals =
      standin::QueryStats(static_cast<std::uint16_t>(std::stoi(args[3].substr(colon + 1))));
  if (!totals) return Fail("the core does not answer");
  std::fputs(standin::StatsQueryText(*totals).c_str(), stdout);
  return 0;
}

}  // namespace

int main() {
  const std::vector<std::string> args = Arguments();
  if (args.size() == 1 && (args[0] == "-version" || args[0] == "version")) {
    std::puts("Xray 1.8.0 (stand-in) Custom");
    return 0;
  }
  if (args.size() == 2 && args[0] == "-config") return Serve(args[1]);
  if (!args.empty() && args[0] == "api") return StatsQuery(args);
  return Fail("unsupported arguments");
}
