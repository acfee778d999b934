#include "plugin/engine/tunnel_config.h"

#include "plugin/engine/json_spans.h"

namespace orvantis::engine {
namespace {

constexpr char kTunTag[] = "tun-in";

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

std::string TransparentInbound(const std::string& tag, std::uint16_t port) {
  return "{\"tag\": " + Quoted(tag) +
         ", \"protocol\": \"dokodemo-door\", \"listen\": \"127.0.0.1\", \"port\": " + std::to_string(port) +
         ", \"settings\": {\"network\": \"tcp,udp\", \"followRedirect\": true}, "
         "\"streamSettings\": {\"sockopt\": {\"tproxy\": \"tproxy\"}}, "
         "\"sniffing\": {\"enabled\": true, \"destOverride\": [\"http\", \"tls\"]}}";
}

// `"key": value` as the first member of `object`.
JsonEdit InsertFirst(const JsonSpan& object, const std::string& member) {
  const bool empty = object.members.empty();
  return {object.begin + 1, object.begin + 1, member + (empty ? "" : ", ")};
}

// The mark on the outbound's sockets: its sockopt's "mark" set, or the
// members that hold it added where they are missing.
std::optional<JsonEdit> MarkOutbound(const JsonSpan& outbound, std::uint32_t mark) {
  if (outbound.kind != JsonSpan::Kind::kObject) return std::nullopt;
  const std::string value = std::to_string(mark);
  const JsonSpan* stream = outbound.Member("streamSettings");
  if (stream == nullptr || stream->kind != JsonSpan::Kind::kObject) {
    if (stream != nullptr) return JsonEdit{stream->begin, stream->end, "{\"sockopt\": {\"mark\": " + value + "}}"};
    return InsertFirst(outbound, "\"streamSettings\": {\"sockopt\": {\"mark\": " + value + "}}");
  }
  const JsonSpan* sockopt = stream->Member("sockopt");
  if (sockopt == nullptr || sockopt->kind != JsonSpan::Kind::kObject) {
    if (sockopt != nullptr) return JsonEdit{sockopt->begin, sockopt->end, "{\"mark\": " + value + "}"};
    return InsertFirst(*stream, "\"sockopt\": {\"mark\": " + value + "}");
  }
  if (const JsonSpan* existing = sockopt->Member("mark"); existing != nullptr) {
    return JsonEdit{existing->begin, existing->end, value};
  }
  return InsertFirst(*sockopt, "\"mark\": " + value);
}

// The addresses of the servers an outbound talks to (VLESS and VMess
// "vnext", Shadowsocks and Trojan "servers").
void CollectServers(const JsonSpan& outbound, std::vector<std::string>& out) {
  const JsonSpan* settings = outbound.Member("settings");
  if (settings == nullptr) return;
  for (const char* list : {"vnext", "servers"}) {
    const JsonSpan* servers = settings->Member(list);
    if (servers == nullptr || servers->kind != JsonSpan::Kind::kArray) continue;
    for (const JsonSpan& server : servers->items) {
      if (std::optional<std::string> address = server.Text("address"); address && !address->empty()) {
        out.push_back(std::move(*address));
      }
    }
  }
}

}  // namespace

std::optional<TunnelConfig> PrepareLinuxTunnelConfig(std::string_view config, std::uint16_t inboundPort,
                                                     std::uint32_t coreMark) {
  const std::optional<JsonSpan> root = ParseJsonSpans(config);
  if (!root || root->kind != JsonSpan::Kind::kObject) return std::nullopt;
  const JsonSpan* inbounds = root->Member("inbounds");
  if (inbounds == nullptr || inbounds->kind != JsonSpan::Kind::kArray) return std::nullopt;
  std::vector<JsonEdit> edits;
  for (const JsonSpan& inbound : inbounds->items) {
    if (inbound.Text("protocol").value_or("") != "tun") continue;
    edits.push_back(
        {inbound.begin, inbound.end, TransparentInbound(inbound.Text("tag").value_or(kTunTag), inboundPort)});
  }
  // The configuration for an outside tun2socks has no "tun" inbound; its
  // routing sends whatever comes in through the server, so the transparent
  // inbound joins the others.
  if (edits.empty()) {
    const std::string separator = inbounds->items.empty() ? "" : ", ";
    edits.push_back({inbounds->end - 1, inbounds->end - 1, separator + TransparentInbound(kTunTag, inboundPort)});
  }
  TunnelConfig result;
  if (const JsonSpan* outbounds = root->Member("outbounds");
      outbounds != nullptr && outbounds->kind == JsonSpan::Kind::kArray) {
    for (const JsonSpan& outbound : outbounds->items) {
      if (std::optional<JsonEdit> mark = MarkOutbound(outbound, coreMark)) edits.push_back(std::move(*mark));
      CollectServers(outbound, result.serverAddresses);
    }
  }
  result.text = ApplyJsonEdits(std::string(config), std::move(edits));
  return result;
}

std::vector<std::string> ConfigServerAddresses(std::string_view config) {
  std::vector<std::string> servers;
  const std::optional<JsonSpan> root = ParseJsonSpans(config);
  if (!root || root->kind != JsonSpan::Kind::kObject) return servers;
  if (const JsonSpan* outbounds = root->Member("outbounds");
      outbounds != nullptr && outbounds->kind == JsonSpan::Kind::kArray) {
    for (const JsonSpan& outbound : outbounds->items) CollectServers(outbound, servers);
  }
  return servers;
}

}  // namespace orvantis::engine
