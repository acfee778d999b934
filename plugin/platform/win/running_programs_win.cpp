// Programs that run now, by the image path of each process.

#include <windows.h>

#include <tlhelp32.h>

#include "plugin/platform/win/program_sources.h"

namespace orvantis::platform {
namespace {

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Asking for limited information only works for other users' processes too
// and never needs rights.
std::wstring ImagePath(DWORD processId) {
  const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (process.get() == nullptr) return {};
  wchar_t path[MAX_PATH * 4] = {};
  DWORD size = static_cast<DWORD>(std::size(path));
  if (!QueryFullProcessImageNameW(process.get(), 0, path, &size)) return {};
  return std::wstring(path, size);
}

}  // namespace

void AddRunningPrograms(ProgramCollector& collector) {
  const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (snapshot.get() == nullptr) return;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    const std::wstring path = ImagePath(entry.th32ProcessID);
    if (path.empty() || !IsUserProgram(path) || LocalProgramPath(path).empty()) continue;
    // Quoted, so a comma in the path is not read as an icon index.
    AddFromIconLocation(collector, std::filesystem::path(path).filename().wstring(), L"\"" + path + L"\"",
                        kSourceRunning);
  }
}

}  // namespace orvantis::platform
