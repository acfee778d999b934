#include "plugin/platform/installed_programs.h"

#include <mutex>

#include "plugin/platform/posix/program_sources.h"

namespace orvantis::platform {

std::vector<InstalledProgram> ListPrograms() {
  // Overlapping requests would walk the same folders twice at once.
  static std::mutex oneAtATime;
  std::lock_guard lock(oneAtATime);
  ProgramCollector collector;
  AddDesktopPrograms(collector);
  AddRunningPrograms(collector);
  return collector.TakeSorted();
}

// The application opens Qt's own dialog here: the plugin has no toolkit.
PickedExecutable PickExecutable(void*) { return {PickOutcome::kNotOnThisSystem, {}}; }

}  // namespace orvantis::platform
