#include "plugin/platform/installed_programs.h"

#include <mutex>

#include "plugin/platform/win/com_apartment.h"
#include "plugin/platform/win/program_sources.h"

namespace orvantis::platform {

std::vector<InstalledProgram> ListPrograms() {
  // Overlapping requests would walk the same folders twice at once.
  static std::mutex oneAtATime;
  std::lock_guard lock(oneAtATime);
  const ComApartment com;
  ProgramCollector collector;
  AddStartMenuPrograms(collector);
  AddShellFolderPrograms(collector);
  AddUninstallPrograms(collector);
  AddSteamPrograms(collector);
  AddRunningPrograms(collector);
  return collector.TakeSorted();
}

}  // namespace orvantis::platform
