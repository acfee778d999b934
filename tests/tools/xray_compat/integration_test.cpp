// Runs the built `xray` over the real v2ray: traffic through both proxy
// inbounds to a VLESS server on v2ray, stats through the api, and the core's
// lifetime bound to the adapter's.

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_process_posix.h"
#include "tests/support/loopback_http_client.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/loopback_vless_server.h"
#include "tests/support/socks5_client.h"

namespace orvantis::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

constexpr const char* kXray = XRAY_COMPAT_PROGRAM;
// Upper limit for the waits and for each program run to completion.
constexpr auto kWait = 10s;

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp writes the final name over the X's, hence a writable string of its own. When it
    // fails path_ stays empty, which the fixture's SetUp checks for.
    std::string pattern = (fs::temp_directory_path() / "xray-compat-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    // The overload with an error code does not throw for a file that cannot be removed, which
    // matters in a destructor.
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  // Lists the folder's direct entries. The tests use it to see whether a run has left something in
  // its temporary folder.
  std::vector<fs::path> Files() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(path_)) files.push_back(entry.path());
    return files;
  }

 private:
  fs::path path_;
};

// The ports are picked when the object is made, so the same object has to be used for writing the
// configuration and for connecting; a second one would hold other numbers.
struct ClientPorts {
  std::uint16_t socks = FreeLoopbackPort();
  std::uint16_t http = FreeLoopbackPort();
  std::uint16_t api = FreeLoopbackPort();
};

// What the application writes for the core, including members v2ray lacks.
Json XrayClientConfig(const ClientPorts& ports, std::uint16_t server_port) {
  // Spliced together from raw strings around the ports and the user id. Tests change the result by
  // position (inbounds[0], outbounds[0] and its first user), so in_proxy and proxy must stay
  // first. dnsLog, routeOnly, the flow and api.listen are there to be translated. The policy
  // switches make v2ray count the traffic the statistics tests read.
  return Json::parse(R"({
    "log": {"loglevel": "warning", "dnsLog": false},
    "inbounds": [
      {"tag": "in_proxy", "listen": "127.0.0.1", "port": )" + std::to_string(ports.socks) + R"(,
       "protocol": "socks", "settings": {"auth": "noauth", "udp": true},
       "sniffing": {"enabled": true, "destOverride": ["http", "tls", "quic"], "routeOnly": true}},
      {"tag": "in_http", "listen": "127.0.0.1", "port": )" + std::to_string(ports.http) + R"(,
       "protocol": "http", "settings": {}}
    ],
    "outbounds": [
      {"tag": "proxy", "protocol": "vless",
       "settings": {"vnext": [{"address": "127.0.0.1", "port": )" + std::to_string(server_port) + R"(,
         "users": [{"id": ")" + LoopbackVlessServer::kUserId + R"(", "encryption": "none",
                    "flow": "xtls-rprx-vision"}]}]},
       "streamSettings": {"network": "tcp", "security": "none"}},
      {"tag": "direct", "protocol": "freedom"},
      {"tag": "blackhole", "protocol": "blackhole"},
      {"tag": "dns", "protocol": "dns"}
    ],
    "routing": {"domainStrategy": "AsIs",
                "rules": [{"type": "field", "network": "udp", "port": "53", "outboundTag": "dns"}]},
    "dns": {"servers": ["localhost"]},
    "stats": {},
    "policy": {"system": {"statsInboundUplink": true, "statsInboundDownlink": true,
                          "statsOutboundUplink": true, "statsOutboundDownlink": true}},
    "api": {"tag": "api", "listen": "127.0.0.1:)" + std::to_string(ports.api) + R"(",
            "services": ["StatsService"]}
  })");
}

// Strict on purpose: at() throws when a member is absent, and get<std::int64_t>() throws when a
// value is a string, so the answer has to carry its counters as JSON numbers.
std::map<std::string, std::int64_t> CountersByName(const std::string& stats_json) {
  std::map<std::string, std::int64_t> counters;
  const Json answer = Json::parse(stats_json);
  for (const Json& stat : answer.at("stat")) {
    counters[stat.at("name").get<std::string>()] = stat.at("value").get<std::int64_t>();
  }
  return counters;
}

// One answer read from a kept connection: status and body (framed by Content-Length).
struct HttpAnswer {
  int status = 0;
  std::string body;
};

// Sends one HTTP/1.1 request and reads exactly its answer, leaving the connection open and
// positioned at the next one. Returns nullopt when sending or reading fails, or when the head
// lacks a status line or a Content-Length in the expected form.
std::optional<HttpAnswer> Ask(int connection, const std::string& path) {
  if (!SendAll(connection, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) return std::nullopt;
  std::string head;
  // Reads a byte at a time until the head ends in an empty line. A larger read could swallow the
  // start of the body, which is then missing from the counted read below.
  while (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0) {
    const auto byte = ReadExactly(connection, 1);
    if (!byte) return std::nullopt;
    head += *byte;
  }
  std::smatch status;
  std::smatch length;
  if (!std::regex_search(head, status, std::regex(R"(^HTTP/1\.1 (\d{3}) )")) ||
      !std::regex_search(head, length, std::regex(R"(Content-Length: (\d+)\r\n)"))) {
    return std::nullopt;
  }
  const auto body = ReadExactly(connection, std::stoul(length[1].str()));
  if (!body) return std::nullopt;
  return HttpAnswer{std::stoi(status[1].str()), *body};
}

class XrayCompat : public ::testing::Test {
 protected:
  // An empty path means that the folder could not be made. Going on would put files relative to
  // the working directory.
  void SetUp() override {
    ASSERT_FALSE(configs_.path().empty());
    ASSERT_FALSE(core_tmp_.path().empty());
  }

  // Numbers the files, client-1.json, client-2.json and so on, so one test can keep several. The
  // unnamed stream is closed at the end of its statement, which puts the text on disk before a
  // program is told to read it.
  fs::path WriteConfig(const Json& config) {
    const fs::path path = configs_.path() / ("client-" + std::to_string(++written_) + ".json");
    std::ofstream(path) << config.dump(2);
    return path;
  }

  // The adapter's TMPDIR is a folder of this test's, so its translated file can be watched.
  std::vector<std::string> AdapterEnvironment() const { return {"TMPDIR=" + core_tmp_.path().string()}; }

  std::unique_ptr<ChildProcess> StartAdapter(const Json& config) {
    return std::make_unique<ChildProcess>(std::vector<std::string>{kXray, "-config", WriteConfig(config).string()},
                                          AdapterEnvironment());
  }

  // The v2ray the adapter started; 0 when none shows up in time.
  static pid_t WaitForCoreOf(pid_t adapter) {
    pid_t core = 0;
    WaitUntil(
        [&] {
          // Exactly one child counts as the core. With none or several the poll goes on, and core
          // is reset to 0 each time, so a timeout returns 0 and not an outdated pid.
          const auto children = ChildPidsOf(adapter);
          core = children.size() == 1 ? children[0] : 0;
          return core != 0;
        },
        kWait);
    return core;
  }

  // Kept apart from core_tmp_: configurations and helper files are written here, so that whatever
  // appears in the other folder came from the adapter's run.
  ScratchFolder configs_;
  ScratchFolder core_tmp_;
  int written_ = 0;
};

// Sends one request through each inbound to a local site, by way of the VLESS server, and then
// asks the adapter's own command for the counters. The traffic has to come first, as the counters
// are expected to be above zero.
TEST_F(XrayCompat, CarriesTrafficThroughBothInboundsAndReportsItsStats) {
  const std::string body = "answered through the core\n";
  LoopbackHttpServer site(body);
  LoopbackVlessServer server(configs_.path());
  ASSERT_TRUE(site.listening());
  ASSERT_TRUE(server.ready());
  const ClientPorts ports;
  const auto adapter = StartAdapter(XrayClientConfig(ports, server.port()));
  // The core opens its listeners some time after the process starts, so connecting at once could
  // be refused.
  for (std::uint16_t port : {ports.socks, ports.http, ports.api}) {
    ASSERT_TRUE(WaitForLoopbackListener(port, kWait)) << "nothing listens on " << port;
  }
  const std::string host = "127.0.0.1:" + std::to_string(site.port());

  std::string socks_error;
  const UniqueFd via_socks = Socks5Connect(ports.socks, "127.0.0.1", site.port(), &socks_error);
  ASSERT_TRUE(via_socks.valid()) << socks_error;
  EXPECT_EQ(HttpGetBody(via_socks.get(), "/", host), body);

  const UniqueFd via_http = ConnectLoopback(ports.http);
  ASSERT_TRUE(via_http.valid());
  // A request to an HTTP proxy carries the absolute URL, whereas the SOCKS tunnel above takes the
  // plain path.
  EXPECT_EQ(HttpGetBody(via_http.get(), "http://" + host + "/", host), body);
  EXPECT_EQ(site.served(), 2);

  const std::string api = "127.0.0.1:" + std::to_string(ports.api);
  // Runs the query with both spellings of the server argument, which have to give the same kind of
  // answer.
  for (const std::vector<std::string>& server_args : {std::vector<std::string>{"-s", api},
                                                      std::vector<std::string>{"--server=" + api}}) {
    std::vector<std::string> argv = {kXray, "api", "statsquery"};
    argv.insert(argv.end(), server_args.begin(), server_args.end());
    argv.insert(argv.end(), {"-pattern", ""});
    const auto run = RunToCompletion(argv, kWait);
    ASSERT_TRUE(run.has_value());
    ASSERT_EQ(run->exit_code, 0) << run->err;
    // The plugin reads the answer line by line.
    EXPECT_NE(run->out.find("\n            \"name\": \"outbound>>>proxy>>>traffic>>>uplink\",\n"), std::string::npos)
        << run->out;
    // Not const, because operator[] inserts 0 for a counter that was not reported; the checks for
    // more than 0 then fail with the output shown.
    auto counters = CountersByName(run->out);
    EXPECT_GT(counters["outbound>>>proxy>>>traffic>>>uplink"], 0) << run->out;
    EXPECT_GT(counters["outbound>>>proxy>>>traffic>>>downlink"], 0) << run->out;
    EXPECT_GT(counters["inbound>>>in_http>>>traffic>>>downlink"], 0) << run->out;
  }
}

// The translator removes `metrics` from what v2ray gets, so the adapter has to listen on that port
// itself and fill the answer from v2ray's counters.
TEST_F(XrayCompat, ServesXraysMetricsEndpointFromV2raysCountersOnAKeptConnection) {
  LoopbackHttpServer site("counted\n");
  LoopbackVlessServer server(configs_.path());
  ASSERT_TRUE(site.listening());
  ASSERT_TRUE(server.ready());
  const ClientPorts ports;
  const std::uint16_t metrics_port = FreeLoopbackPort();
  Json config = XrayClientConfig(ports, server.port());
  config["metrics"] = {{"tag", "metrics_out"}, {"listen", "127.0.0.1:" + std::to_string(metrics_port)}};
  const auto adapter = StartAdapter(config);
  for (std::uint16_t port : {ports.socks, ports.api, metrics_port}) {
    ASSERT_TRUE(WaitForLoopbackListener(port, kWait)) << "nothing listens on " << port;
  }
  const UniqueFd metrics = ConnectLoopback(metrics_port);
  ASSERT_TRUE(metrics.valid());
  // Asks over the one shared connection. A failed request gives nullopt, while a 200 answer
  // without the proxy's counter throws from at() and fails the test.
  auto proxy_downlink = [&]() -> std::optional<std::int64_t> {
    const auto answer = Ask(metrics.get(), "/debug/vars");
    if (!answer || answer->status != 200) return std::nullopt;
    const Json vars = Json::parse(answer->body);
    return vars.at("stats").at("outbound").at("proxy").at("downlink").get<std::int64_t>();
  };
  // Read before any request goes through the proxy, so the counter must already be listed while
  // idle.
  const auto before = proxy_downlink();
  ASSERT_TRUE(before.has_value());

  const std::string host = "127.0.0.1:" + std::to_string(site.port());
  for (int request = 0; request < 2; ++request) {
    const UniqueFd via_http = ConnectLoopback(ports.http);
    ASSERT_TRUE(via_http.valid());
    ASSERT_EQ(HttpGetBody(via_http.get(), "http://" + host + "/", host), "counted\n");
    // Asked again on the same connection: the counters follow the traffic.
    const auto after = proxy_downlink();
    ASSERT_TRUE(after.has_value()) << "request " << request;
    // Both rounds compare with the value from before the traffic, not with the previous round.
    EXPECT_GT(*after, *before) << "request " << request;
  }
  // An unknown path must be answered as a complete response too: Ask needs its Content-Length, and
  // the same connection is used again right after.
  const auto elsewhere = Ask(metrics.get(), "/debug/pprof");
  ASSERT_TRUE(elsewhere.has_value());
  EXPECT_EQ(elsewhere->status, 404);
  // Inbound counters are served too.
  const auto vars = Ask(metrics.get(), "/debug/vars");
  ASSERT_TRUE(vars.has_value());
  EXPECT_GT(Json::parse(vars->body)["stats"]["inbound"]["in_http"]["downlink"].get<std::int64_t>(), 0);
}

TEST_F(XrayCompat, SigtermStopsTheCoreAndNoCopyOfTheConfigurationIsOnDisk) {
  LoopbackVlessServer server(configs_.path());
  const ClientPorts ports;
  const auto adapter = StartAdapter(XrayClientConfig(ports, server.port()));
  ASSERT_TRUE(WaitForLoopbackListener(ports.socks, kWait));
  const pid_t core = WaitForCoreOf(adapter->pid());
  ASSERT_NE(core, 0);

  // The translated configuration reaches v2ray through a pipe only.
  EXPECT_TRUE(core_tmp_.Files().empty());
  // The kernel gives the arguments of a process here, each ended by a NUL byte.
  std::ifstream cmdline("/proc/" + std::to_string(core) + "/cmdline");
  const std::string core_args{std::istreambuf_iterator<char>(cmdline), std::istreambuf_iterator<char>()};
  // The length is given because the text contains NUL bytes, at which a string made from the bare
  // literal would end: 14 + 1 for the program, 7 + 1 for "-config" and 6 + 1 for "stdin:" make 30.
  EXPECT_EQ(core_args, std::string("/usr/bin/v2ray\0-config\0stdin:\0", 30));

  ASSERT_TRUE(adapter->Signal(SIGTERM));
  const auto status = adapter->WaitForExit(kWait);
  ASSERT_TRUE(status.has_value());
  // The adapter ends as v2ray did: cleanly once v2ray handles SIGTERM, by
  // the signal itself when it came before v2ray set its handler up.
  const bool clean_exit = WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
  const bool by_sigterm = WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM;
  EXPECT_TRUE(clean_exit || by_sigterm) << *status;
  // Checked without waiting: by the time the adapter has exited, the core must be gone already.
  EXPECT_FALSE(ProcessIsRunning(core));
  EXPECT_TRUE(core_tmp_.Files().empty());
}

// SIGKILL cannot be handled, so the adapter gets no chance to stop the core itself. The core may
// therefore end a little later than the adapter, and the test waits for it.
TEST_F(XrayCompat, SigkillOfTheAdapterTakesTheCoreDown) {
  LoopbackVlessServer server(configs_.path());
  const ClientPorts ports;
  const auto adapter = StartAdapter(XrayClientConfig(ports, server.port()));
  ASSERT_TRUE(WaitForLoopbackListener(ports.socks, kWait));
  const pid_t core = WaitForCoreOf(adapter->pid());
  ASSERT_NE(core, 0);

  ASSERT_TRUE(adapter->Signal(SIGKILL));
  ASSERT_TRUE(adapter->WaitForExit(kWait).has_value());
  EXPECT_TRUE(WaitUntil([&] { return !ProcessIsRunning(core); }, kWait));
  EXPECT_TRUE(core_tmp_.Files().empty()) << "nothing of the run stays behind";
}

TEST_F(XrayCompat, TheCoreEndsWhenTheAdaptersParentDies) {
  LoopbackVlessServer server(configs_.path());
  const ClientPorts ports;
  // The shell gets the program as $0 and this path as $1. It starts the adapter in the background
  // and stays in `wait`, which keeps it alive as the adapter's parent.
  const fs::path config = WriteConfig(XrayClientConfig(ports, server.port()));
  // A shell stands in for the plugin's process, so that it can be killed alone.
  ChildProcess parent({"/bin/sh", "-c", "\"$0\" -config \"$1\" & wait", kXray, config.string()},
                      AdapterEnvironment());
  ASSERT_TRUE(WaitForLoopbackListener(ports.socks, kWait));
  // The listener is already up, so the shell has exactly one child, the adapter, and the core is
  // in turn the adapter's child.
  const auto adapters = ChildPidsOf(parent.pid());
  ASSERT_EQ(adapters.size(), 1u);
  const pid_t core = WaitForCoreOf(adapters[0]);
  ASSERT_NE(core, 0);

  ASSERT_TRUE(parent.Signal(SIGKILL));
  ASSERT_TRUE(parent.WaitForExit(kWait).has_value());
  // Only the shell was signalled. Adapter and core are not children of this test and cannot be
  // waited for with WaitForExit, so they are polled.
  EXPECT_TRUE(WaitUntil([&] { return !ProcessIsRunning(adapters[0]) && !ProcessIsRunning(core); }, kWait));
  EXPECT_TRUE(WaitUntil([&] { return core_tmp_.Files().empty(); }, kWait));
}

// Pins the exit codes: 1 for a configuration that cannot be read or translated, 2 for a wrong
// command line, and v2ray's own code when v2ray is the one to refuse. Each failure must also print
// something and leave the temporary folder empty.
TEST_F(XrayCompat, FailsLikeACoreOnConfigsItCannotRun) {
  const ClientPorts ports;
  // The server port is a filler, since no traffic is sent in this test.
  Json reality = XrayClientConfig(ports, 1);
  reality["outbounds"][0]["streamSettings"] = {{"network", "tcp"}, {"security", "reality"}};
  Json no_encryption = XrayClientConfig(ports, 1);
  no_encryption["outbounds"][0]["settings"]["vnext"][0]["users"][0].erase("encryption");
  // Cut off in the middle of an object, so the file exists but does not parse.
  std::ofstream(configs_.path() / "broken.json") << "{\"log\": ";

  struct Case {
    std::string name;
    std::vector<std::string> args;
    int exit_code;
  };
  const std::vector<Case> cases = {
      {"missing file", {"-config", (configs_.path() / "absent.json").string()}, 1},
      {"invalid JSON", {"-config", (configs_.path() / "broken.json").string()}, 1},
      {"reality", {"-config", WriteConfig(reality).string()}, 1},
      // v2ray's own refusal, with its own exit code.
      {"v2ray refuses", {"-config", WriteConfig(no_encryption).string()}, 23},
      {"no file named", {"-config"}, 2},
      {"unknown command", {"run", "-c", "x.json"}, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {kXray};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto run = RunToCompletion(argv, kWait, AdapterEnvironment());
    ASSERT_TRUE(run.has_value()) << c.name;
    EXPECT_EQ(run->exit_code, c.exit_code) << c.name << "\n" << run->out << run->err;
    EXPECT_FALSE(run->err.empty() && run->out.empty()) << c.name;
    EXPECT_TRUE(core_tmp_.Files().empty()) << c.name;
  }
}

// The geoip rule makes v2ray load geoip.dat, and its complaint reveals the folder it searched.
// With xray's variable set that is the given folder; with no folder named it is the one the
// adapter's program lies in.
TEST_F(XrayCompat, CoreLooksForGeoFilesWhereXrayWould) {
  Json config = XrayClientConfig(ClientPorts(), 1);
  config["routing"]["rules"].push_back({{"type", "field"}, {"ip", {"geoip:private"}}, {"outboundTag", "direct"}});
  const std::string path = WriteConfig(config).string();
  const fs::path assets = configs_.path() / "assets";
  struct Case {
    std::vector<std::string> env;
    fs::path folder;
  };
  // No geoip.dat exists in either place, so v2ray names the file it looked for.
  const std::vector<Case> cases = {
      {{"XRAY_LOCATION_ASSET=" + assets.string(), "V2RAY_LOCATION_ASSET"}, assets},
      {{"XRAY_LOCATION_ASSET", "V2RAY_LOCATION_ASSET"}, fs::path(kXray).parent_path()},
  };
  for (const Case& c : cases) {
    const auto run = RunToCompletion({kXray, "-config", path}, kWait, c.env);
    ASSERT_TRUE(run.has_value());
    // Any failure will do here; the path in the message is what counts, and it may come on either
    // stream.
    EXPECT_NE(run->exit_code, 0);
    EXPECT_NE((run->out + run->err).find((c.folder / "geoip.dat").string()), std::string::npos)
        << run->out << run->err;
  }
}

// AdBlock's parts as the application writes them: an inlet that did not sniff
// now sniffs with xray's routeOnly and metadataOnly, and the blocked names go
// to a blackhole. The request names only an address; the name is in its Host
// header, so v2ray must sniff to block it. The server sends everything to the
// site, so no name is looked up.
TEST_F(XrayCompat, AdBlocksSniffingMakesV2rayBlockByTheNameARequestCarries) {
  LoopbackHttpServer site("not blocked\n");
  LoopbackVlessServer server(configs_.path(), LoopbackVlessServer::kUserId, site.port());
  ASSERT_TRUE(site.listening());
  ASSERT_TRUE(server.ready());
  const ClientPorts ports;
  Json config = XrayClientConfig(ports, server.port());
  config["inbounds"][0]["sniffing"] = Json::parse(
      R"({"enabled": true, "metadataOnly": false, "destOverride": ["http", "tls", "quic"], "routeOnly": true})");
  config["outbounds"].push_back({{"tag", "orvantis-adblock"}, {"protocol", "blackhole"}});
  // Added after the rule for UDP port 53, which these TCP requests do not match, so the name
  // decides.
  config["routing"]["rules"].push_back(
      {{"type", "field"}, {"domain", {"full:ads.example"}}, {"outboundTag", "orvantis-adblock"}});
  const auto adapter = StartAdapter(config);
  ASSERT_TRUE(WaitForLoopbackListener(ports.socks, kWait));

  // Connects by address for both names and differs only in the Host header. A refused SOCKS
  // connection gives nullopt.
  auto fetch = [&](const std::string& name) -> std::optional<std::string> {
    const UniqueFd connection = Socks5Connect(ports.socks, "127.0.0.1", site.port());
    if (!connection.valid()) return std::nullopt;
    return HttpGetBody(connection.get(), "/", name);
  };
  // The allowed name goes first: it proves that the route to the site works, so the next failure
  // is due to blocking.
  EXPECT_EQ(fetch("other.example"), "not blocked\n");
  // Being blocked may show as no connection, no answer or another body, so all of these pass. The
  // site's count of one request then confirms that the blocked one did not arrive there.
  EXPECT_NE(fetch("ads.example"), "not blocked\n");
  EXPECT_EQ(site.served(), 1);
}

// Both spellings have to print the banner in xray's wording: the version line at the very start of
// the output, followed by the slogan on a line of its own.
TEST_F(XrayCompat, VersionHasXraysForm) {
  for (const char* form : {"-version", "version"}) {
    const auto run = RunToCompletion({kXray, form}, kWait);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->exit_code, 0) << run->err;
    EXPECT_TRUE(std::regex_search(run->out, std::regex(R"(^Xray \d+\.\d+\.\d+ \(Xray, Penetrates Everything\.\) )")))
        << run->out;
    EXPECT_NE(run->out.find("\nA unified platform for anti-censorship.\n"), std::string::npos) << run->out;
  }
}

// Nothing is expected to listen on a port just found free, so the query must fail. Standard output
// has to stay empty, so that a caller cannot take the error for counters, and the error names the
// address tried.
TEST_F(XrayCompat, StatsQueryWithoutACoreFails) {
  const std::string nobody = "127.0.0.1:" + std::to_string(FreeLoopbackPort());
  const auto run = RunToCompletion({kXray, "api", "statsquery", "-s", nobody, "-pattern", ""}, kWait);
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->exit_code, 1);
  EXPECT_TRUE(run->out.empty()) << run->out;
  EXPECT_NE(run->err.find(nobody), std::string::npos) << run->err;
}

}  // namespace
}  // namespace orvantis::testing
