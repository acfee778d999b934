#pragma once
// The published update as the data file's `update` section or a control
// request gives it: sequence, key id, the key it is really signed with, and
// per platform the manifest entry with the installer bytes it describes.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace orvantis::devservice {

// "foreign" is a key made for each run that no client trusts.
enum class SigningKey { primary, rescue, foreign };

struct UpdateEntry {
  std::string platform;  // "windows" or "linux"
  std::string path;      // "/dl/<name>", served on the primary and the CDN host
  std::string bytes;
  // The manifest entry but for `url`: the given members without path, file
  // and generate, with sha256 and size of `bytes` unless it stated them.
  nlohmann::ordered_json published;
};

struct UpdateRelease {
  std::int64_t sequence = 1;
  std::string keyId = "primary";
  SigningKey signWith = SigningKey::primary;
  std::vector<UpdateEntry> entries;  // windows before linux

  const UpdateEntry* entryAt(const std::string& path) const;
};

// None for null. Reads `file` installers at once, so a missing one fails here
// rather than at download. Throws std::invalid_argument naming the problem.
std::optional<UpdateRelease> parseUpdateRelease(const nlohmann::ordered_json& section);

}  // namespace orvantis::devservice
