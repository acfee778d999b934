// Programs the Uninstall registry knows, for this user and for everybody, in
// both registry views.

#include <windows.h>

#include "plugin/platform/win/program_sources.h"
#include "plugin/platform/win/registry_key.h"

namespace orvantis::platform {
namespace {

constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr DWORD kMostSubkeys = 8192;

void AddProgramsOf(ProgramCollector& collector, HKEY root, REGSAM view) {
  const RegistryKey uninstall(root, kUninstallKey, KEY_READ | view);
  if (!uninstall) return;
  for (DWORD index = 0; index < kMostSubkeys; ++index) {
    const std::optional<std::wstring> name = uninstall.SubkeyName(index);
    if (!name) return;
    const RegistryKey entry(uninstall.get(), *name, KEY_READ | view);
    // Parts of another product and system components are no program of their own.
    if (!entry || entry.Number(L"SystemComponent") == 1u || !entry.Text(L"ParentKeyName").empty()) continue;
    AddFromIconLocation(collector, entry.Text(L"DisplayName"), entry.Text(L"DisplayIcon"), kSourceInstalled);
  }
}

}  // namespace

void AddUninstallPrograms(ProgramCollector& collector) {
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) AddProgramsOf(collector, root, view);
  }
}

}  // namespace orvantis::platform
