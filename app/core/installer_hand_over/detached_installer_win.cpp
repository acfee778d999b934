#include "app/core/installer_hand_over/detached_installer.h"

#include <windows.h>

namespace orvantis::installer {

bool startDetachedInstaller(const HeldInstaller& installer, std::string* error) {
  const std::wstring program = installer.path().wstring();
  // The path is the attempt folder's, made by this program; a quote in it
  // would break the command line's quoting, so it is refused rather than escaped.
  if (program.find(L'"') != std::wstring::npos) {
    if (error != nullptr) *error = "installer path holds a quote";
    return false;
  }
  std::wstring commandLine = L"\"" + program + L"\" " + kInstallerArguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // No inherited handles; a process group and console of its own; breaking
  // away from a job this program may run in, so closing the job on exit
  // does not end the installer.
  const DWORD flags =
      DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_BREAKAWAY_FROM_JOB | CREATE_UNICODE_ENVIRONMENT;
  BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                                &startup, &process);
  if (!started && GetLastError() == ERROR_ACCESS_DENIED) {
    // A job that does not allow breaking away: start inside it instead.
    started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                             flags & ~CREATE_BREAKAWAY_FROM_JOB, nullptr, nullptr, &startup, &process);
  }
  if (!started) {
    if (error != nullptr) *error = "CreateProcessW failed with " + std::to_string(GetLastError());
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace orvantis::installer
