// Which executable a record names, and whether it is a user's program.

#include <windows.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "plugin/platform/win/program_sources.h"
#include "plugin/platform/win/wide_case.h"
#include "plugin/platform/win/wide_text.h"

namespace orvantis::platform {
namespace {

// ExpandEnvironmentStringsW's own limit, with the terminating zero.
constexpr DWORD kMostExpandedChars = 32767;

// Installers, uninstallers, updaters and system hosts name no program.
constexpr std::array<std::wstring_view, 6> kNotPrograms = {L"setup.exe",           L"update.exe",  L"updater.exe",
                                                           L"maintenancetool.exe", L"msiexec.exe", L"rundll32.exe"};
constexpr std::array<std::wstring_view, 4> kOwnPrograms = {L"orvantis.exe", L"orvantis_preview.exe", L"xray.exe",
                                                           L"tun2socks.exe"};

std::wstring Expanded(std::wstring_view text) {
  const std::wstring input(text);
  std::vector<wchar_t> buffer(kMostExpandedChars, L'\0');
  const DWORD size = ExpandEnvironmentStringsW(input.c_str(), buffer.data(), kMostExpandedChars);
  if (size == 0 || size > kMostExpandedChars) return {};
  return std::wstring(buffer.data(), size - 1);
}

std::wstring_view FileNameOf(std::wstring_view path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

bool EndsWithExe(std::wstring_view path) {
  return path.size() >= 4 && LowerWide(std::wstring(path.substr(path.size() - 4))) == L".exe";
}

bool OnNetworkDrive(std::wstring_view path) {
  std::wstring root(path.substr(0, 3));
  root[2] = L'\\';
  return GetDriveTypeW(root.c_str()) == DRIVE_REMOTE;
}

// Lower case, read once: the folder does not move while the process runs.
const std::wstring& WindowsFolder() {
  static const std::wstring folder = [] {
    wchar_t buffer[MAX_PATH] = {};
    const UINT size = GetSystemWindowsDirectoryW(buffer, MAX_PATH);
    if (size == 0 || size >= MAX_PATH) return std::wstring();
    std::wstring path(buffer, size);
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return LowerWide(path);
  }();
  return folder;
}

bool IsExistingFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

std::wstring ExecutableFromIconLocation(std::wstring_view location) {
  if (location.empty()) return {};
  const std::wstring expanded = Expanded(location);
  std::wstring_view text = expanded;
  const std::size_t start = text.find_first_not_of(L" \t");
  if (start == std::wstring_view::npos) return {};
  text.remove_prefix(start);

  std::wstring_view path;
  if (text.front() == L'"') {
    text.remove_prefix(1);
    path = text.substr(0, text.find(L'"'));
  } else {
    path = text.substr(0, text.find(L','));
    const std::size_t end = path.find_last_not_of(L" \t");
    path = end == std::wstring_view::npos ? std::wstring_view() : path.substr(0, end + 1);
  }

  return LocalProgramPath(path);
}

std::wstring LocalProgramPath(std::wstring_view path) {
  if (path.size() < 7 || path[1] != L':' || (path[2] != L'\\' && path[2] != L'/') || !EndsWithExe(path)) return {};
  const std::wstring name = LowerWide(std::wstring(FileNameOf(path)));
  if (name.starts_with(L"unins") || std::find(kNotPrograms.begin(), kNotPrograms.end(), name) != kNotPrograms.end()) {
    return {};
  }
  if (OnNetworkDrive(path)) return {};
  return std::filesystem::path(path).lexically_normal().make_preferred().wstring();
}

bool IsUserProgram(const std::wstring& path) {
  const std::wstring lower = LowerWide(path);
  const std::wstring& windows = WindowsFolder();
  if (!windows.empty() && lower.starts_with(windows) &&
      (lower.size() == windows.size() || lower[windows.size()] == L'\\' || lower[windows.size()] == L'/')) {
    return false;
  }
  const std::wstring_view name = FileNameOf(lower);
  return std::find(kOwnPrograms.begin(), kOwnPrograms.end(), name) == kOwnPrograms.end();
}

bool IsReparsePoint(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool IsUsableFolder(const std::filesystem::path& folder) {
  if (LocalProgramPath((folder / L"probe.exe").wstring()).empty()) return false;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

void AddFromIconLocation(ProgramCollector& collector, std::wstring_view name, std::wstring_view location,
                         std::string_view source) {
  if (name.empty()) return;
  const std::wstring executable = ExecutableFromIconLocation(location);
  if (!executable.empty() && !IsUserProgram(executable)) return;
  if (!executable.empty() && IsExistingFile(executable)) {
    collector.AddExecutable(ToUtf8(name), ToUtf8(executable), source, [&] { return FileIconPng(executable); });
  } else {
    collector.AddNameOnly(ToUtf8(name), source);
  }
}

}  // namespace orvantis::platform
