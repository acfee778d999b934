#pragma once
// Gathers the programs of one enumeration without duplicates: an executable
// is taken once (by its lower-case path) and a name once (lower case). A
// program known by its executable replaces an earlier name-only entry of the
// same name; a later name-only entry for a taken name adds nothing.

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/platform/installed_programs.h"

namespace orvantis::platform {

class ProgramCollector {
 public:
  // Asked only for an entry that is really added.
  using IconLoader = std::function<std::vector<std::uint8_t>()>;

  // A program known by its executable; the caller has checked that `path`
  // is an existing file of a user program. An empty name adds nothing.
  void AddExecutable(std::string_view name, std::string_view path, std::string_view source, const IconLoader& icon);
  // A program known by its name alone.
  void AddNameOnly(std::string_view name, std::string_view source);
  // Drops the name-only entries of exactly `name` and takes the name.
  void ClaimName(std::string_view name);
  // Everything gathered, sorted by name (UTF-8 byte order).
  std::vector<InstalledProgram> TakeSorted();

 private:
  std::vector<InstalledProgram> programs_;
  std::set<std::string> paths_;
  std::set<std::string> names_;
};

}  // namespace orvantis::platform
