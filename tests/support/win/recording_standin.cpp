// A stand-in for an outside program the plugin starts (tun2socks, netsh).
// Built to stay, it writes the command line it was started with to
// "<its own path>.args" (whole, or not at all) and holds
// "<its own path>.alive" open with no sharing until it is ended, so a test
// can tell whether it still runs. Otherwise it appends its command line and
// a line feed to that file, for each run, and exits with the number in
// "<its own path>.exit" (0 without that file). So that one command of a
// sequence can misbehave: with "<its own path>.when" only a run whose command
// line holds that file's text takes the exit number (the others exit 0), and
// a run whose command line holds the text of "<its own path>.hang" holds
// ".alive" like the staying build and waits until it is ended.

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

// The file's text; none when it is missing.
bool ReadText(const std::wstring& path, std::string& text) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char buffer[4096];
  DWORD read = 0;
  text.clear();
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
  CloseHandle(file);
  return true;
}

// Whether the file exists and the command line holds its text.
bool Names(const std::wstring& path, const std::string& commandLine) {
  std::string text;
  return ReadText(path, text) && commandLine.find(text) != std::string::npos;
}

int ExitCode(const std::wstring& self, const std::string& commandLine) {
  std::string text;
  if (!ReadText(self + L".exit", text)) return 0;
  std::string when;
  if (ReadText(self + L".when", when) && commandLine.find(when) == std::string::npos) return 0;
  return std::atoi(text.c_str());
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
  const bool hangs = Names(self + L".hang", text);
  const HANDLE alive = hangs ? CreateFileW((self + L".alive").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr)
                             : INVALID_HANDLE_VALUE;
  if (hangs && alive == INVALID_HANDLE_VALUE) return 3;
  if (!AppendLine(self + L".args", text)) return 4;
  if (hangs) Sleep(INFINITE);
  return ExitCode(self, text);
#endif
}
