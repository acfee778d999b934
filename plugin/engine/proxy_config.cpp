#include "plugin/engine/proxy_config.h"

#include <algorithm>
#include <vector>

#include "plugin/engine/core_config_text.h"
#include "plugin/engine/core_stats.h"
#include "plugin/engine/json_spans.h"

namespace orvantis::engine {
namespace {

// The trailing comma is needed because this goes right after the opening brace, in front of the
// members already there.
constexpr std::string_view kStats = "\n  \"stats\": {},";
constexpr std::string_view kPolicy =
    "\n  \"policy\": {\n"
    "    \"system\": {\n"
    "      \"statsInboundUplink\": true,\n"
    "      \"statsInboundDownlink\": true,\n"
    "      \"statsOutboundUplink\": true,\n"
    "      \"statsOutboundDownlink\": true\n"
    "    }\n"
    "  },";

// Begins with a comma because it is spliced in behind the log member; whatever followed that
// member, a comma or the closing brace, still fits after it.
std::string ApiMember(int port) {
  return ",\n  \"api\": {\n    \"tag\": \"api\",\n    \"listen\": \"127.0.0.1:" + std::to_string(port) +
         "\",\n    \"services\": [\"StatsService\"]\n  }";
}

// The core's metrics endpoint (GET /debug/vars), on loopback only.
std::string MetricsMember(int port) {
  return ",\n  \"metrics\": {\n    \"tag\": \"metrics_out\",\n    \"listen\": \"127.0.0.1:" + std::to_string(port) +
         "\"\n  }";
}

// The port of a "127.0.0.1:N" listen text; 0 for any other text.
int LoopbackListenPort(const std::optional<std::string>& listen) {
  constexpr std::string_view kLoopback = "127.0.0.1:";
  if (!listen || listen->rfind(kLoopback, 0) != 0) return 0;
  const std::string port = listen->substr(kLoopback.size());
  // The five-digit cap keeps std::stoi far from overflow: 99999 still converts and is then refused
  // by the range check.
  if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  const int number = std::stoi(port);
  return number <= 65535 ? number : 0;
}

// Gives 0 for anything but a plain number from 1 to 65535. A port written as a string, such as a
// range, gives 0 too, and the caller then leaves that inbound alone.
int PortOf(const JsonSpan& number) {
  if (number.kind != JsonSpan::Kind::kNumber || number.text.empty() || number.text.size() > 5 ||
      !std::all_of(number.text.begin(), number.text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  const int port = std::stoi(number.text);
  return port >= 1 && port <= 65535 ? port : 0;
}

}  // namespace

std::optional<ProxyConfig> PrepareProxyConfig(std::string_view config, const PortProbe& ports) {
  const std::string silenced = native_diagnostics::DisableCoreLogs(config);
  const std::optional<JsonSpan> root = ParseJsonSpans(silenced);
  if (!root || root->kind != JsonSpan::Kind::kObject) return std::nullopt;

  ProxyConfig result;
  std::vector<JsonEdit> edits;
  bool socksFromTag = false;
  if (const JsonSpan* inbounds = root->Member("inbounds");
      inbounds != nullptr && inbounds->kind == JsonSpan::Kind::kArray) {
    for (const JsonSpan& inbound : inbounds->items) {
      const JsonSpan* portValue = inbound.Member("port");
      if (portValue == nullptr) continue;
      int port = PortOf(*portValue);
      if (port == 0) continue;
      if (!ports.isFree(port)) {
        if (const int replacement = ports.findFree(); replacement != 0) {
          edits.push_back({portValue->begin, portValue->end, std::to_string(replacement)});
          port = replacement;
        }
      }
      const std::string protocol = inbound.Text("protocol").value_or("");
      const bool tagged = inbound.Text("tag").value_or("") == "in_proxy";
      if (tagged && !socksFromTag) {
        result.socksPort = port;
        socksFromTag = true;
      } else if (protocol == "socks" && result.socksPort == 0) {
        result.socksPort = port;
      }
      if (protocol == "http" && result.httpPort == 0) result.httpPort = port;
    }
  }

  const std::size_t afterBrace = root->begin + 1;
  std::string header;
  if (root->Member("policy") == nullptr) header += kPolicy;
  if (root->Member("stats") == nullptr) header += kStats;
  if (!header.empty()) edits.push_back({afterBrace, afterBrace, header});

  std::string added;
  if (root->Member("api") == nullptr) {
    int apiPort = kDefaultApiPort;
    if (!ports.isFree(apiPort)) {
      if (const int free = ports.findFree(); free != 0) apiPort = free;
    }
    added += ApiMember(apiPort);
    result.apiAddress = "127.0.0.1:" + std::to_string(apiPort);
  }
  if (const JsonSpan* metrics = root->Member("metrics"); metrics != nullptr) {
    result.metricsPort = LoopbackListenPort(metrics->Text("listen"));
  } else if (const int metricsPort = ports.findFree(); metricsPort != 0) {
    added += MetricsMember(metricsPort);
    result.metricsPort = metricsPort;
  }
  if (!added.empty()) {
    const JsonSpan* log = root->Member("log");
    const std::size_t at = log != nullptr ? log->end : afterBrace;
    // Without a log member (impossible after silencing) the members go first
    // and need a trailing comma instead of a leading one.
    if (log == nullptr) added = added.substr(1) + ",";
    edits.push_back({at, at, added});
  }

  result.text = ApplyJsonEdits(silenced, std::move(edits));

  if (result.apiAddress.empty()) {
    result.apiAddress = DetectApiAddressInConfig(result.text).value_or("127.0.0.1:10085");
  }
  return result;
}

}  // namespace orvantis::engine
