#include "tests/plugin/proxy_mode/proxy_session.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/support/child_process_posix.h"

namespace orvantis::testing {

namespace {

std::filesystem::path MakeEnvironment(const std::string& name) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                     ("orvantis-proxy-test-" + name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(root);
  for (const char* folder : {"tmp", "runtime", "config", "state", "server"}) {
    std::filesystem::create_directories(root / folder);
  }
  std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
  setenv("TMPDIR", (root / "tmp").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
  // Without a session bus the default backend keeps nothing; the key file
  // backend stores the GNOME proxy settings under XDG_CONFIG_HOME.
  setenv("GSETTINGS_BACKEND", "keyfile", 1);
  return root;
}

bool RunsAConfiguration(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  const std::string arguments((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return arguments.find(std::string("-config\0", 8)) != std::string::npos;
}

}  // namespace

std::filesystem::path IsolateEnvironment(const std::string& name) {
  static const std::filesystem::path root = MakeEnvironment(name);
  return root;
}

platform::ProxySettings UsersOwnProxy() {
  // Values are in GSettings text form: strings carry their own single quotes, numbers are bare,
  // and '' is an empty string.
  return {{"mode", "'manual'"},      {"http.host", "'10.0.0.5'"}, {"http.port", "3128"},
          {"https.host", "'10.0.0.5'"}, {"https.port", "3128"},   {"socks.host", "''"},
          {"socks.port", "0"},        {"ignore-hosts", "['localhost']"}};
}

std::string ClientConfig(std::uint16_t socksPort, std::uint16_t httpPort, std::uint16_t serverPort) {
  // The raw strings are cut where a value goes in: ports land as bare JSON numbers, while the
  // quotes around the user id belong to the neighbouring pieces.
  return R"({
  "log": {"loglevel": "warning"},
  "inbounds": [
    {"tag": "in_proxy", "listen": "127.0.0.1", "port": )" +
         std::to_string(socksPort) + R"(, "protocol": "socks",
     "settings": {"udp": true}, "sniffing": {"enabled": true, "destOverride": ["http", "tls"]}},
    {"tag": "in_http", "listen": "127.0.0.1", "port": )" +
         std::to_string(httpPort) + R"(, "protocol": "http", "settings": {}}
  ],
  "outbounds": [
    {"tag": "proxy", "protocol": "vless",
     "settings": {"vnext": [{"address": "127.0.0.1", "port": )" +
         std::to_string(serverPort) + R"(,
       "users": [{"id": ")" + LoopbackVlessServer::kUserId +
         R"(", "encryption": "none"}]}]},
     "streamSettings": {"network": "tcp", "security": "none"}},
    {"tag": "direct", "protocol": "freedom"},
    {"tag": "blackhole", "protocol": "blackhole"}
  ],
  "routing": {"domainStrategy": "AsIs", "rules": []}
})";
}

std::string PluginFile() { return ORVANTIS_PLUGIN_FILE; }

PluginSession::PluginSession() : library_(PluginFile()) {
  auto entry = reinterpret_cast<OrvantisPluginRegisterFunction>(
      library_.Symbol("TesselVlessPluginRegisterWithRegistrar"));
  // Without the entry point nothing is registered and loaded_ stays false, so tests should check
  // loaded() before Call.
  if (entry == nullptr) return;
  entry(host_.registrar());
  loaded_ = true;
}

channel::Envelope PluginSession::Call(const std::string& method, const channel::Value& args,
                                      std::chrono::milliseconds timeout) {
  const int id = host_.Call("tessel_vless", method, args);
  // The answer arrives while the host runs, so wait for this call's id or until the timeout
  // passes.
  host_.RunUntil([&] { return host_.Answered(id); }, timeout);
  return host_.Answer(id);
}

std::vector<pid_t> CoreProcessesUnder(pid_t parent) {
  std::vector<pid_t> cores;
  for (pid_t child : ChildPidsOf(parent)) {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", error);
    if (error || exe.filename() != "xray" || !RunsAConfiguration(child)) continue;
    cores.push_back(child);
    for (pid_t grandchild : ChildPidsOf(child)) cores.push_back(grandchild);
  }
  return cores;
}

int ConfigFilesIn(const std::filesystem::path& runtime) {
  int count = 0;
  std::error_code error;
  // A missing folder sets error at once, so the loop is skipped and the count is 0 rather than an
  // exception.
  for (std::filesystem::directory_iterator it(runtime / "tessel_vless", error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().rfind("xray_config_", 0) == 0) ++count;
  }
  return count;
}

}  // namespace orvantis::testing
