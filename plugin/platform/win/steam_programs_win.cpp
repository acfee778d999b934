// Steam's games: the libraries its folder lists, the app manifests in each,
// and the executables inside every game's folder.

#include <windows.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <string_view>
#include <system_error>

#include "plugin/platform/key_values.h"
#include "plugin/platform/win/program_sources.h"
#include "plugin/platform/win/registry_key.h"
#include "plugin/platform/win/wide_case.h"
#include "plugin/platform/win/wide_text.h"

namespace orvantis::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kLargestKeyValuesFile = 1024 * 1024;
// Counts the entries of libraryfolders.vdf, including those that turn out to hold no path.
constexpr std::size_t kMostLibraries = 64;
constexpr std::size_t kMostManifestFolderEntries = 4096;
constexpr std::size_t kMostGameEntries = 8192;
constexpr std::size_t kMostCandidates = 64;
constexpr int kDeepestFolder = 5;

// Runtimes and installers a game ships beside itself.
constexpr std::array<std::wstring_view, 6> kSkippedFolders = {L"_commonredist", L"redist",    L"directx",
                                                              L"dotnet",        L"installer", L"support"};
constexpr std::array<std::wstring_view, 4> kSkippedExecutables = {L"vconsole2.exe", L"steamerrorreporter.exe",
                                                                  L"vc_redist.x64.exe", L"vc_redist.x86.exe"};

// Compares exactly, and the tables are in lower case, so callers must pass a lower-cased name.
template <std::size_t N>
bool OneOf(const std::array<std::wstring_view, N>& names, const std::wstring& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A plain file of 1 byte to 1 MiB, parsed; empty otherwise.
std::vector<KeyValue> ReadKeyValuesFile(const fs::path& path) {
  std::error_code error;
  // symlink_status looks at the link itself, so a symbolic link is refused rather than followed.
  if (!fs::is_regular_file(fs::symlink_status(path, error)) || IsReparsePoint(path)) return {};
  const std::uintmax_t size = fs::file_size(path, error);
  if (error || size == 0 || size > kLargestKeyValuesFile) return {};
  std::ifstream file(path, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  // A file that shrank since its size was taken fails here; one that grew is cut at the earlier
  // size.
  if (!file.read(text.data(), static_cast<std::streamsize>(size))) return {};
  return ParseKeyValues(text);
}

// Works on the text alone, without touching the disk: d:/games/./steam becomes d:\games\steam.
// This gives the duplicate checks below one spelling to compare.
fs::path Normalised(const std::wstring& path) { return fs::path(path).lexically_normal().make_preferred(); }

// Letters and digits only, lower case: how a game's name and its
// executable's are compared.
std::wstring Squeezed(std::wstring_view text) {
  // For example, "Star Farm: 2" and the stem "StarFarm2" both become "starfarm2" and so match.
  std::wstring kept;
  for (wchar_t c : text) {
    if (IsCharAlphaNumericW(c)) kept += c;
  }
  return LowerWide(kept);
}

// The extension is tested first, so the later checks run for .exe files only. "crash" anywhere in
// the file name rules it out, as in CrashSender.exe.
bool IsCandidate(const fs::path& path) {
  const std::wstring name = LowerWide(path.filename().wstring());
  return LowerWide(path.extension().wstring()) == L".exe" && !LocalProgramPath(path.wstring()).empty() &&
         name.find(L"crash") == std::wstring::npos && !OneOf(kSkippedExecutables, name) &&
         IsUserProgram(path.wstring());
}

// The executables to list for a game: those named like it, or all.
std::vector<fs::path> ChosenExecutables(const fs::path& folder, std::wstring_view gameName) {
  // Every match goes into `candidates`; `preferred` is the subset whose squeezed stem equals the
  // game's name.
  std::vector<fs::path> candidates;
  std::vector<fs::path> preferred;
  const std::wstring wanted = Squeezed(gameName);
  std::error_code error;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  std::size_t entries = 0;
  for (; !error && it != fs::recursive_directory_iterator() && entries < kMostGameEntries &&
         candidates.size() <= kMostCandidates;
       it.increment(error), ++entries) {
    const fs::path& path = it->path();
    std::error_code kind;
    const bool isFolder = it->is_directory(kind);
    // disable_recursion_pending keeps the iterator out of a skipped folder, so its contents do not
    // use up the entry limit. On a plain file it has no effect.
    if (it.depth() > kDeepestFolder || IsReparsePoint(path) ||
        (isFolder && OneOf(kSkippedFolders, LowerWide(path.filename().wstring())))) {
      it.disable_recursion_pending();
      continue;
    }
    if (isFolder || !it->is_regular_file(kind) || !IsCandidate(path)) continue;
    candidates.push_back(path);
    // A name without any letter or digit squeezes to nothing and would match executables whose
    // stems do the same, so it prefers none.
    if (!wanted.empty() && Squeezed(path.stem().wstring()) == wanted) preferred.push_back(path);
  }
  // Sorting makes the order independent of how the file system enumerates the folder.
  std::vector<fs::path> chosen = preferred.empty() ? candidates : preferred;
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

// Lists one game from its parsed manifest. A manifest that could not be read arrives as an empty
// list, has no AppState block and adds nothing.
void AddGame(ProgramCollector& collector, const fs::path& common, const std::vector<KeyValue>& manifest) {
  const KeyValue* state = FindKey(manifest, "AppState");
  if (state == nullptr || !state->block) return;
  const std::string name = ValueOf(state->children, "name");
  const std::wstring installFolder = ToWide(ValueOf(state->children, "installdir"));
  // The folder must be a single name directly below `common`. Values such as "..", "a\b" or "C:x"
  // would make the joined path point elsewhere.
  if (name.empty() || installFolder.empty() || installFolder == L"." || installFolder == L".." ||
      installFolder.find_first_of(L"\\/:") != std::wstring::npos) {
    return;
  }
  const fs::path folder = common / installFolder;
  if (!IsUsableFolder(folder)) return;
  const std::vector<fs::path> chosen = ChosenExecutables(folder, ToWide(name));
  if (chosen.empty()) return;
  // Reached only with at least one executable, so a game with none claims no name.
  collector.ClaimName(name);
  for (const fs::path& executable : chosen) {
    // A single executable carries the game's name alone. Several are told apart by their path
    // inside the game's folder, as in "Star Farm — bin\editor.exe".
    const std::string shown =
        chosen.size() == 1 ? name : name + " — " + ToUtf8(executable.lexically_relative(folder).wstring());
    const std::wstring path = executable.wstring();
    // The icon callback holds `path` by reference, so it may run only while this iteration lasts.
    collector.AddExecutable(shown, ToUtf8(path), kSourceInstalled, [&] { return FileIconPng(path); });
  }
}

void ScanLibrary(ProgramCollector& collector, const fs::path& library) {
  const fs::path steamapps = library / L"steamapps";
  const fs::path common = steamapps / L"common";
  if (!IsUsableFolder(library) || !IsUsableFolder(steamapps) || !IsUsableFolder(common)) return;
  std::error_code error;
  fs::directory_iterator it(steamapps, fs::directory_options::skip_permission_denied, error);
  // Manifests are gathered and sorted before any is read, so games reach the collector in the same
  // order whatever the enumeration order.
  std::vector<fs::path> manifests;
  for (std::size_t entries = 0; !error && it != fs::directory_iterator() && entries < kMostManifestFolderEntries;
       it.increment(error), ++entries) {
    const std::wstring name = LowerWide(it->path().filename().wstring());
    // The extension test turns away leftovers such as appmanifest_10.acf.tmp, which has the right
    // prefix but the extension .tmp.
    if (name.starts_with(L"appmanifest_") && LowerWide(it->path().extension().wstring()) == L".acf") {
      manifests.push_back(it->path());
    }
  }
  std::sort(manifests.begin(), manifests.end());
  for (const fs::path& manifest : manifests) AddGame(collector, common, ReadKeyValuesFile(manifest));
}

// The further libraries libraryfolders.vdf lists: a block with a "path"
// value, or (the older layout) a plain value.
std::vector<fs::path> ListedLibraries(const fs::path& steamFolder) {
  const std::vector<KeyValue> file = ReadKeyValuesFile(steamFolder / L"steamapps" / L"libraryfolders.vdf");
  const KeyValue* folders = FindKey(file, "libraryfolders");
  std::vector<fs::path> libraries;
  if (folders == nullptr || !folders->block) return libraries;
  for (std::size_t i = 0; i < folders->children.size() && i < kMostLibraries; ++i) {
    const KeyValue& child = folders->children[i];
    // Both "1" { "path" "D:\Games" } and "1" "D:\Games" yield D:\Games. A plain value that is no
    // path comes through as well and is left to ScanLibrary's folder checks.
    const std::string path = child.block ? ValueOf(child.children, "path") : child.value;
    if (!path.empty()) libraries.push_back(Normalised(ToWide(path)));
  }
  return libraries;
}

void AddSteamFolder(ProgramCollector& collector, const fs::path& steamFolder) {
  if (!IsUsableFolder(steamFolder)) return;
  // Starts with the main folder because the list may name it again. Keys are lower-cased since
  // Windows paths ignore case: D:\Games and d:\games are scanned once.
  std::set<std::wstring> scanned{LowerWide(steamFolder.wstring())};
  ScanLibrary(collector, steamFolder);
  for (const fs::path& library : ListedLibraries(steamFolder)) {
    if (scanned.insert(LowerWide(library.wstring())).second) ScanLibrary(collector, library);
  }
}

}  // namespace

void AddSteamPrograms(ProgramCollector& collector) {
  std::set<std::wstring> seen;
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    // Asks for the 32-bit view, where a 32-bit program's machine-wide key lands on 64-bit Windows,
    // whatever the bitness of this process.
    const RegistryKey steam(root, L"Software\\Valve\\Steam", KEY_READ | KEY_WOW64_32KEY);
    std::wstring folder = steam.Text(L"SteamPath");
    if (folder.empty()) folder = steam.Text(L"InstallPath");
    if (folder.empty()) continue;
    const fs::path normalised = Normalised(folder);
    // Both roots usually name the same installation; the second one is then dropped.
    if (seen.insert(LowerWide(normalised.wstring())).second) AddSteamFolder(collector, normalised);
  }
}

// Runs the same scan for a given folder without consulting the registry, into a collector of its
// own.
std::vector<InstalledProgram> SteamPrograms(const fs::path& steamFolder) {
  ProgramCollector collector;
  AddSteamFolder(collector, Normalised(steamFolder.wstring()));
  return collector.TakeSorted();
}

}  // namespace orvantis::platform
