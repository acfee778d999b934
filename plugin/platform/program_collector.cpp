#include "plugin/platform/program_collector.h"

#include <algorithm>
#include <utility>

#include "plugin/platform/text_case.h"

namespace orvantis::platform {

void ProgramCollector::AddExecutable(std::string_view name, std::string_view path, std::string_view source,
                                     const IconLoader& icon) {
  if (name.empty() || path.empty()) return;
  if (!paths_.insert(LowerCase(path)).second) return;
  ClaimName(name);
  programs_.push_back(InstalledProgram{std::string(path), std::string(name),
                                       icon ? icon() : std::vector<std::uint8_t>{}, true, std::string(source)});
}

void ProgramCollector::AddNameOnly(std::string_view name, std::string_view source) {
  if (name.empty()) return;
  if (!names_.insert(LowerCase(name)).second) return;
  programs_.push_back(InstalledProgram{{}, std::string(name), {}, true, std::string(source)});
}

void ProgramCollector::ClaimName(std::string_view name) {
  const std::string key = LowerCase(name);
  std::erase_if(programs_, [&](const InstalledProgram& p) { return p.id.empty() && LowerCase(p.name) == key; });
  names_.insert(key);
}

std::vector<InstalledProgram> ProgramCollector::TakeSorted() {
  std::stable_sort(programs_.begin(), programs_.end(),
                   [](const InstalledProgram& a, const InstalledProgram& b) { return a.name < b.name; });
  paths_.clear();
  names_.clear();
  return std::exchange(programs_, {});
}

}  // namespace orvantis::platform
