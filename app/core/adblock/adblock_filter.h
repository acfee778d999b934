#pragma once
// The names ad blocking blocks: the union of the lists bundled with the
// program, each checked against the digest the program pins for it.

#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::adblock {

// One list to read: a file or Qt resource path and its SHA-256, lowercase hex.
struct PinnedList {
  QString path;
  std::string_view sha256;
};

inline constexpr std::int64_t kAdBlockListByteLimit = 4194304;

class AdBlockFilter {
 public:
  // The bundled lists (bundled_lists.h), read once per process and then kept;
  // a failure keeps nothing, so the next call tries again. Throws AdBlockUnavailable.
  static const AdBlockFilter& load();

  // Each list in order: at most kAdBlockListByteLimit bytes, its pinned
  // digest, strict UTF-8, hosts format; the union of their names. Throws
  // AdBlockUnavailable with the cause nested.
  static AdBlockFilter read(std::span<const PinnedList> lists);

  static AdBlockFilter ofNames(std::vector<std::string> names);

  // Distinct, normalised, sorted.
  const std::vector<std::string>& names() const { return names_; }

 private:
  explicit AdBlockFilter(std::vector<std::string> names) : names_(std::move(names)) {}
  std::vector<std::string> names_;
};

}  // namespace orvantis::adblock
