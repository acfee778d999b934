#include "plugin/platform/elevation.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "plugin/platform/win/module_path.h"
#include "plugin/system/native_diagnostics.h"

namespace orvantis::system {
namespace {

bool LaunchElevatedCopy(const std::wstring& program) {
  // ShellExecuteEx may hand the request to COM-based shell extensions.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // NOASYNC: the call returns only once the prompt is answered and the copy started.
  info.fMask = SEE_MASK_NOASYNC;
  info.lpVerb = L"runas";
  info.lpFile = program.c_str();
  info.lpParameters = L"--elevated";
  info.nShow = SW_SHOWNORMAL;
  const bool launched = ShellExecuteExW(&info) != FALSE;
  // RPC_E_CHANGED_MODE means the thread already runs COM its own way; nothing to undo.
  if (SUCCEEDED(com)) CoUninitialize();
  return launched;
}

}  // namespace

bool IsProcessElevated() {
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                &administrators)) {
    return false;
  }
  // Under UAC the filtered token holds the group only for deny, so this is
  // true just for an elevated token.
  BOOL member = FALSE;
  if (!CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
  FreeSid(administrators);
  return member != FALSE;
}

bool RestartElevated(std::function<void()> beforeExit) {
  const std::wstring program = platform::CurrentExecutablePathWide();
  const bool launched = !program.empty() && LaunchElevatedCopy(program);
  native_diagnostics::Emit("TesselVless", "operation", "raw_suppressed");
  if (!launched) return false;
  // The pause lets the caller's answer leave the process before it ends.
  std::thread([beforeExit = std::move(beforeExit)] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    beforeExit();
    if (native_diagnostics::Store* store = native_diagnostics::GlobalStore()) store->Flush();
    ExitProcess(0);
  }).detach();
  return true;
}

}  // namespace orvantis::system
