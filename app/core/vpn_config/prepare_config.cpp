/*
 * Turns a server's configuration into the one the core starts with, editing a parsed copy section
 * by section. Inbounds and the application's own sections are set in both modes; tunnel mode then
 * replaces DNS and routing, and the adapter layer builds on that result. The steps depend on each
 * other's output, so their order in prepareCoreConfig is fixed.
 */
#include "app/core/vpn_config/prepare_config.h"

#include <utility>

#include "app/core/vpn_config/local_ports.h"
#include "app/core/vpn_config/server_endpoint.h"
#include "app/core/vpn_config/tunnel_rules.h"

namespace orvantis::vpn {
namespace {

using nlohmann::ordered_json;

constexpr const char* kLoopback = "127.0.0.1";

// The inbound must be an object, since value() throws otherwise; a missing protocol compares as
// null and matches nothing.
bool hasProtocol(const ordered_json& inbound, const char* protocol) {
  return inbound.value("protocol", ordered_json()) == protocol;
}

ordered_json httpInbound(int port) {
  return {{"tag", "http-in"},
          {"listen", kLoopback},
          {"port", port},
          {"protocol", "http"},
          {"settings", {{"allowTransparent", false}}},
          {"sniffing", {{"enabled", true}, {"destOverride", ordered_json::array({"http", "tls"})}}}};
}

// Every listener is the application's own and reachable from this machine only:
// the server's HTTP inbound gives way to ours at SOCKS + 1 (a second one is
// dropped), and every other inbound except the adapter listens on 127.0.0.1.
ordered_json localInbounds(const ordered_json& config, int shift) {
  // Reads the port before any inbound is changed. With 10807 and shift 10, SOCKS moves to 10817
  // and HTTP to 10818.
  const int socksPort = socksPortIn(config) + shift;
  ordered_json result = ordered_json::array();
  bool httpPlaced = false;
  const auto inbounds = config.find("inbounds");
  if (inbounds != config.end() && inbounds->is_array()) {
    for (ordered_json inbound : *inbounds) {
      if (!inbound.is_object()) continue;
      if (hasProtocol(inbound, "http")) {
        // Ours takes the place of the first HTTP inbound, so the order of the others is kept.
        if (!httpPlaced) result.push_back(httpInbound(socksPort + 1));
        httpPlaced = true;
        continue;
      }
      // With shift 0 the port stays exactly as the server's configuration writes it.
      if (shift != 0 && hasProtocol(inbound, "socks")) inbound["port"] = socksPort;
      if (!hasProtocol(inbound, "tun")) inbound["listen"] = kLoopback;
      result.push_back(std::move(inbound));
    }
  }
  if (!httpPlaced) result.push_back(httpInbound(socksPort + 1));
  return result;
}

// The plugin reads traffic counters through the control interface; a server's
// own sections would open other listeners or write logs elsewhere, so ours replace them.
void setOwnSections(ordered_json& config, int shift) {
  config["stats"] = ordered_json::object();
  config["policy"] = {{"system",
                       {{"statsInboundUplink", true},
                        {"statsInboundDownlink", true},
                        {"statsOutboundUplink", true},
                        {"statsOutboundDownlink", true}}}};
  // The control port moves with the same shift as the others: shift 10 gives 10095.
  config["api"] = {{"tag", "api"},
                   {"listen", std::string(kLoopback) + ":" + std::to_string(kApiBasePort + shift)},
                   {"services", ordered_json::array({"StatsService"})}};
  config["log"] = {{"loglevel", "warning"}};
}

// DNS goes to the core's resolver, the server itself past the tunnel, everything else into it.
void routeThroughTunnel(ordered_json& config, const std::optional<std::string>& serverAddress) {
  // Collects the tags from the finished inbounds, so localInbounds must have run before; it also
  // guarantees that the list exists and holds "http-in". Inbounds without a text tag cannot be
  // named in a rule and are skipped.
  ordered_json tags = ordered_json::array();
  for (const ordered_json& inbound : config["inbounds"]) {
    const auto tag = inbound.find("tag");
    if (tag != inbound.end() && tag->is_string() && !tag->get_ref<const std::string&>().empty()) tags.push_back(*tag);
  }
  ordered_json rules = ordered_json::array();
  if (!tags.empty()) {
    rules.push_back({{"type", "field"}, {"inboundTag", tags}, {"port", 53}, {"outboundTag", "dns-out"}});
  }
  if (serverAddress && !serverAddress->empty()) rules.push_back(serverDirectRule(*serverAddress));
  rules.push_back({{"type", "field"}, {"network", "tcp,udp"}, {"outboundTag", "proxy"}});

  // Replaces the server's DNS section whole; applyNativeTun may later add a pinned host to it.
  config["dns"] = {{"servers", ordered_json::array({"1.1.1.1", "8.8.8.8"})}, {"queryStrategy", "UseIPv4"}};

  ordered_json outbounds = ordered_json::array();
  const auto existing = config.find("outbounds");
  if (existing != config.end() && existing->is_array()) {
    for (const ordered_json& outbound : *existing) {
      if (outbound.is_object()) outbounds.push_back(outbound);
    }
  }
  // The DNS rule above names this outbound, so it must exist; when added it goes last, leaving the
  // order of the others unchanged.
  ensureDnsOutbound(outbounds);
  config["outbounds"] = std::move(outbounds);

  config["routing"] = {{"domainStrategy", "AsIs"}, {"rules", rules}};
}

}  // namespace

std::string prepareCoreConfig(std::string_view text, int shift, bool tunnel, const NativeTunOptions& nativeTun,
                              const std::vector<std::string>& directNetworks) {
  ordered_json config = ordered_json::parse(text, nullptr, false);
  if (!config.is_object()) return std::string(text);

  config["inbounds"] = localInbounds(config, shift);
  setOwnSections(config, shift);
  if (tunnel) {
    const std::optional<std::string> serverAddress = serverAddressOf(text);
    routeThroughTunnel(config, serverAddress);
    // Must follow routeThroughTunnel, whose routing it replaces when enabled. Its inbound is added
    // after localInbounds has run and so gets no "listen" address.
    applyNativeTun(config, nativeTun, serverAddress);
  }
  // Runs last because both tunnel steps replace the routing section and would discard a rule added
  // earlier.
  routeNetworksDirect(config, directNetworks);
  return config.dump(2);
}

}  // namespace orvantis::vpn
