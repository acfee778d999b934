// A stand-in for an outside program the plugin starts (tun2socks, netsh).
// Built to stay, it writes the command line it was started with to
// "<its own path>.args" (whole, or not at all) and holds
// "<its own path>.alive" open with no sharing until it is ended, so a test
// can tell whether it still runs. Otherwise it appends its command line and
// a line feed to that file, for each run, and exits with the number in
// "<its own path>.exit" (0 without that file).

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

#ifdef ORVANTIS_STANDIN_STAYS
bool WriteWhole(const std::wstring& path, const std::string& text) {
  const std::wstring partial = path + L".partial";
  const HANDLE file =
      CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == text.size() && MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}
#else
bool AppendLine(const std::wstring& path, const std::string& text) {
  const HANDLE file =
      CreateFileW(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const std::string line = text + '\n';
  DWORD written = 0;
  const BOOL ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == line.size();
}

int ExitCode(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  char text[16] = {};
  DWORD read = 0;
  ReadFile(file, text, sizeof text - 1, &read, nullptr);
  CloseHandle(file);
  return std::atoi(text);
}
#endif

}  // namespace

int main() {
  wchar_t own[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return 2;
  const std::wstring self(own, length);

#ifdef ORVANTIS_STANDIN_STAYS
  // Open before the record is written: once a test sees the record, the
  // lock already tells it that this process runs.
  const HANDLE alive =
      CreateFileW((self + L".alive").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (alive == INVALID_HANDLE_VALUE) return 3;
#endif

  const wchar_t* commandLine = GetCommandLineW();
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, commandLine, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(bytes > 0 ? bytes - 1 : 0), '\0');
  if (bytes > 1) WideCharToMultiByte(CP_UTF8, 0, commandLine, -1, text.data(), bytes, nullptr, nullptr);
#ifdef ORVANTIS_STANDIN_STAYS
  if (!WriteWhole(self + L".args", text)) return 4;
  for (;;) Sleep(INFINITE);
#else
  if (!AppendLine(self + L".args", text)) return 4;
  return ExitCode(self + L".exit");
#endif
}
