#include "plugin/platform/posix/tunnel_steering.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>

#include "plugin/platform/posix/atomic_file.h"
#include "plugin/platform/run_with_deadline.h"

namespace orvantis::platform {
namespace {

using namespace std::chrono_literals;

constexpr auto kToolDeadline = 10s;
constexpr char kRecordText[] = "orvantis tunnel steering 1\n";

// Ranges that stay local whatever the tunnel: this network, loopback,
// link-local, multicast and the limited broadcast.
constexpr Ipv4Network kAlwaysDirect[] = {
    {.address = 0x00000000, .prefix = 8}, {.address = 0x7f000000, .prefix = 8},  {.address = 0xa9fe0000, .prefix = 16},
    {.address = 0xe0000000, .prefix = 4}, {.address = 0xffffffff, .prefix = 32},
};

bool Holds(const Ipv4Network& wide, const Ipv4Network& narrow) {
  const std::uint32_t mask = wide.prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - wide.prefix);
  return wide.prefix <= narrow.prefix && ((wide.address ^ narrow.address) & mask) == 0;
}

// An interval set refuses elements that overlap, and networks overlap only
// when one holds the other (a server on loopback, a bypass subnet inside
// another, the same network twice): only the widest are kept.
std::vector<Ipv4Network> WidestDirect(const std::vector<Ipv4Network>& direct) {
  std::vector<Ipv4Network> all(std::begin(kAlwaysDirect), std::end(kAlwaysDirect));
  all.insert(all.end(), direct.begin(), direct.end());
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.prefix < b.prefix; });
  std::vector<Ipv4Network> kept;
  for (const Ipv4Network& network : all) {
    if (std::none_of(kept.begin(), kept.end(), [&](const Ipv4Network& wide) { return Holds(wide, network); })) {
      kept.push_back(network);
    }
  }
  return kept;
}

std::optional<std::filesystem::path> Tool(std::initializer_list<const char*> candidates) {
  for (const char* candidate : candidates) {
    if (access(candidate, X_OK) == 0) return std::filesystem::path(candidate);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> Nft() { return Tool({"/usr/sbin/nft", "/sbin/nft"}); }
std::optional<std::filesystem::path> Ip() { return Tool({"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}); }

CommandResult Run(const std::filesystem::path& program, std::vector<std::string> arguments) {
  return RunWithDeadline({.program = program, .arguments = std::move(arguments)}, kToolDeadline);
}

bool Succeeded(const CommandResult& result) { return result.started && !result.timedOut && result.exitCode == 0; }

std::string Hex(std::uint32_t value) {
  std::ostringstream out;
  out << "0x" << std::hex << value;
  return out.str();
}

// The rule and the route that hand marked packets to the local stack, where
// the prerouting chain's TPROXY gives them to the inbound.
std::vector<std::string> RuleArguments(const char* verb) {
  return {"-4", "rule", verb, "fwmark", Hex(kSteerMark), "lookup", std::to_string(kSteerTable)};
}
std::vector<std::string> RouteArguments(const char* verb) {
  return {"-4", "route", verb, "local", "0.0.0.0/0", "dev", "lo", "table", std::to_string(kSteerTable)};
}

SteeringResult Failed(SteeringError error, const CommandResult& result) {
  return {error, result.timedOut ? std::string("timed out") : result.output};
}

}  // namespace

bool SteeringPossible() { return geteuid() == 0 && Nft() && Ip(); }

std::string SteeringRuleset(const TunnelSteering& steering) {
  std::string direct;
  for (const Ipv4Network& network : WidestDirect(steering.direct)) {
    direct += (direct.empty() ? "" : ", ") + Ipv4NetworkText(network);
  }
  const std::string port = std::to_string(steering.inboundPort);
  const std::string steer = Hex(kSteerMark);
  // The table is deleted first so that applying twice replaces, never doubles.
  return std::string("table inet ") + kSteeringTableName + " {}\n" + "delete table inet " + kSteeringTableName + "\n" +
         "table inet " + kSteeringTableName + " {\n" + "  set direct { type ipv4_addr; flags interval; elements = { " +
         direct + " } }\n" + "  chain steer_out {\n" + "    type route hook output priority mangle; policy accept;\n" +
         "    oifname \"lo\" return\n" + "    meta mark " + Hex(kCoreMark) + " return\n" +
         "    meta nfproto ipv4 ip daddr @direct return\n" +
         "    meta nfproto ipv4 meta l4proto { tcp, udp } meta mark set " + steer + "\n" + "  }\n" +
         "  chain steer_in {\n" + "    type filter hook prerouting priority mangle; policy accept;\n" +
         "    meta mark " + steer + " meta l4proto tcp tproxy ip to 127.0.0.1:" + port + " accept\n" +
         "    meta mark " + steer + " meta l4proto udp tproxy ip to 127.0.0.1:" + port + " accept\n" + "  }\n" +
         "  chain no_ipv6 {\n" + "    type filter hook output priority filter; policy accept;\n" +
         "    meta nfproto ipv6 oifname != \"lo\" reject\n" + "  }\n" + "}\n";
}

SteeringResult ApplySteering(const TunnelSteering& steering, const std::filesystem::path& undoRecord) {
  if (steering.inboundPort == 0) return {SteeringError::kInvalid, "no inbound port"};
  const std::optional<std::filesystem::path> nft = Nft();
  const std::optional<std::filesystem::path> ip = Ip();
  if (!nft || !ip) return {SteeringError::kToolMissing, !nft ? "nft" : "ip"};
  if (const SteeringResult leftovers = RemoveSteering(undoRecord); leftovers.error != SteeringError::kNone) {
    return leftovers;
  }
  // Written before the first change: a crash from here on is undone next time.
  if (!ReplaceFileContent(undoRecord, kRecordText, 0600)) return {SteeringError::kRecordUnwritable, {}};

  const std::filesystem::path script = undoRecord.parent_path() / "tunnel-steering.nft";
  if (!ReplaceFileContent(script, SteeringRuleset(steering), 0600)) {
    RemoveSteering(undoRecord);
    return {SteeringError::kRecordUnwritable, "ruleset file"};
  }
  const CommandResult table = Run(*nft, {"-f", script.string()});
  std::filesystem::remove(script);
  if (!Succeeded(table)) {
    RemoveSteering(undoRecord);
    return Failed(SteeringError::kToolFailed, table);
  }
  for (auto arguments : {RuleArguments("add"), RouteArguments("add")}) {
    const CommandResult added = Run(*ip, arguments);
    if (!Succeeded(added)) {
      RemoveSteering(undoRecord);
      return Failed(SteeringError::kToolFailed, added);
    }
  }
  return {};
}

SteeringResult RemoveSteering(const std::filesystem::path& undoRecord) {
  std::error_code ignored;
  if (!std::filesystem::exists(undoRecord, ignored)) return {};
  const std::optional<std::filesystem::path> nft = Nft();
  const std::optional<std::filesystem::path> ip = Ip();
  if (!nft || !ip) return {SteeringError::kToolMissing, !nft ? "nft" : "ip"};
  // Each step may find nothing to remove (the crash came before it); the
  // record goes only once the table is surely gone.
  Run(*ip, RouteArguments("del"));
  for (int i = 0; i < 8 && Succeeded(Run(*ip, RuleArguments("del"))); ++i) {
  }
  const CommandResult listed = Run(*nft, {"list", "table", "inet", kSteeringTableName});
  if (Succeeded(listed)) {
    const CommandResult deleted = Run(*nft, {"delete", "table", "inet", kSteeringTableName});
    if (!Succeeded(deleted)) return Failed(SteeringError::kToolFailed, deleted);
  }
  std::filesystem::remove(undoRecord, ignored);
  return {};
}

}  // namespace orvantis::platform
