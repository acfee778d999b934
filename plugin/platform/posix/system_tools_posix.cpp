#include "plugin/platform/posix/system_tools.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <sstream>

#include "plugin/platform/posix/atomic_file.h"

namespace orvantis::platform {
namespace {

constexpr auto kToolDeadline = std::chrono::seconds(10);

std::optional<std::filesystem::path> Tool(std::initializer_list<const char*> candidates) {
  for (const char* candidate : candidates) {
    if (access(candidate, X_OK) == 0) return std::filesystem::path(candidate);
  }
  return std::nullopt;
}

bool Holds(const Ipv4Network& wide, const Ipv4Network& narrow) {
  const std::uint32_t mask = wide.prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - wide.prefix);
  return wide.prefix <= narrow.prefix && ((wide.address ^ narrow.address) & mask) == 0;
}

}  // namespace

std::optional<std::filesystem::path> NftTool() { return Tool({"/usr/sbin/nft", "/sbin/nft"}); }

std::optional<std::filesystem::path> IpTool() { return Tool({"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}); }

CommandResult RunTool(const std::filesystem::path& program, std::vector<std::string> arguments) {
  return RunWithDeadline({.program = program, .arguments = std::move(arguments)}, kToolDeadline);
}

bool Succeeded(const CommandResult& result) { return result.started && !result.timedOut && result.exitCode == 0; }

std::string HexMark(std::uint32_t value) {
  std::ostringstream out;
  out << "0x" << std::hex << value;
  return out.str();
}

CommandResult ApplyNftScript(const std::filesystem::path& nft, const std::filesystem::path& folder,
                             const std::string& ruleset) {
  const std::filesystem::path script = folder / ("ruleset-" + std::to_string(getpid()) + ".nft");
  if (!ReplaceFileContent(script, ruleset, 0600)) return {.output = "the ruleset file could not be written"};
  CommandResult result = RunTool(nft, {"-f", script.string()});
  std::error_code ignored;
  std::filesystem::remove(script, ignored);
  return result;
}

bool DeleteNftTable(const std::filesystem::path& nft, const std::string& name, CommandResult* failure) {
  // A listing that fails says nothing about the table (without rights it is
  // refused): only a listing that lacks it means there is nothing to delete.
  CommandResult listed = RunTool(nft, {"list", "tables", "inet"});
  if (!Succeeded(listed)) {
    if (failure != nullptr) *failure = std::move(listed);
    return false;
  }
  const std::string line = "table inet " + name;
  std::istringstream tables(listed.output);
  bool present = false;
  for (std::string table; std::getline(tables, table);) present = present || table == line;
  if (!present) return true;
  CommandResult deleted = RunTool(nft, {"delete", "table", "inet", name});
  if (Succeeded(deleted)) return true;
  if (failure != nullptr) *failure = std::move(deleted);
  return false;
}

std::string IntervalSetElements(std::vector<Ipv4Network> networks) {
  std::stable_sort(networks.begin(), networks.end(), [](const auto& a, const auto& b) { return a.prefix < b.prefix; });
  std::vector<Ipv4Network> kept;
  for (const Ipv4Network& network : networks) {
    if (std::none_of(kept.begin(), kept.end(), [&](const Ipv4Network& wide) { return Holds(wide, network); })) {
      kept.push_back(network);
    }
  }
  std::string elements;
  for (const Ipv4Network& network : kept) elements += (elements.empty() ? "" : ", ") + Ipv4NetworkText(network);
  return elements;
}

}  // namespace orvantis::platform
