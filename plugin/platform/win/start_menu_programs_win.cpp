// Programs of the Start menu: the shortcuts of the user's and everybody's
// Programs folders, and the items of the shell's application folder.

#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <propkey.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "plugin/platform/win/program_sources.h"
#include "plugin/platform/win/wide_case.h"

namespace orvantis::platform {
namespace {

using Microsoft::WRL::ComPtr;

// Counts every entry the walk meets, folders and other files included, not just shortcuts.
constexpr std::size_t kMostEntriesPerFolder = 4096;
constexpr std::size_t kMostShellItems = 4096;
// Direct children of the starting folder have depth 0, so a file five folders down has depth 5 and
// is still seen; one more level is not.
constexpr int kDeepestFolder = 5;

// {B9B4B3FC-2B51-4A42-B5D8-324146AFCF25}, 2: the link target's parsing path.
constexpr PROPERTYKEY kLinkTargetParsingPath = {
    {0xB9B4B3FC, 0x2B51, 0x4A42, {0xB5, 0xD8, 0x32, 0x41, 0x46, 0xAF, 0xCF, 0x25}}, 2};

std::optional<std::filesystem::path> KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR folder = nullptr;
  // DONT_VERIFY returns the path without checking that the folder exists. A missing one shows up
  // later as an iterator error, which ends the walk before its first entry.
  const HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &folder);
  std::optional<std::filesystem::path> result;
  if (SUCCEEDED(hr) && folder != nullptr) result = std::filesystem::path(folder);
  // The system's string must be freed even after a failed call; null is accepted.
  CoTaskMemFree(folder);
  return result;
}

// The raw target path of a shortcut, as its icon location; empty when it
// cannot be loaded.
std::wstring ShortcutTarget(const std::filesystem::path& shortcut) {
  // Needs COM initialised on the calling thread; if the object cannot be created, the target is
  // empty.
  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link)))) return {};
  ComPtr<IPersistFile> file;
  if (FAILED(link.As(&file)) || FAILED(file->Load(shortcut.c_str(), STGM_READ))) return {};
  wchar_t target[MAX_PATH] = {};
  // GetPath answers S_FALSE when the shortcut has no file path, so SUCCEEDED would not do here.
  // SLGP_RAWPATH leaves environment variables such as %windir% unexpanded.
  if (link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH) != S_OK) return {};
  return target;
}

void AddShortcutsUnder(ProgramCollector& collector, const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied,
                                                   error);
  std::size_t entries = 0;
  for (; !error && it != std::filesystem::recursive_directory_iterator() && entries < kMostEntriesPerFolder;
       it.increment(error), ++entries) {
    const std::filesystem::path& path = it->path();
    if (it.depth() > kDeepestFolder) {
      it.disable_recursion_pending();
      continue;
    }
    // A link or junction could lead out of the folder or back to a parent, so it is neither
    // entered nor listed.
    if (IsReparsePoint(path)) {
      it.disable_recursion_pending();
      continue;
    }
    // Kept apart from `error`, which ends the loop: one unreadable entry is skipped and the walk
    // goes on.
    std::error_code kind;
    if (!it->is_regular_file(kind) || LowerWide(path.extension().wstring()) != L".lnk") continue;
    AddFromIconLocation(collector, path.stem().wstring(), ShortcutTarget(path), kSourceInstalled);
  }
}

// Takes ownership of a string the shell allocated and frees it; null gives an empty text.
std::wstring TakeText(PWSTR text) {
  std::wstring result = text != nullptr ? std::wstring(text) : std::wstring();
  CoTaskMemFree(text);
  return result;
}

}  // namespace

void AddStartMenuPrograms(ProgramCollector& collector) {
  for (REFKNOWNFOLDERID id : {FOLDERID_Programs, FOLDERID_CommonPrograms}) {
    if (std::optional<std::filesystem::path> folder = KnownFolder(id)) AddShortcutsUnder(collector, *folder);
  }
}

void AddShellFolderPrograms(ProgramCollector& collector) {
  ComPtr<IShellItem> folder;
  if (FAILED(SHGetKnownFolderItem(FOLDERID_AppsFolder, KF_FLAG_DEFAULT, nullptr, IID_PPV_ARGS(&folder)))) return;
  ComPtr<IEnumShellItems> items;
  if (FAILED(folder->BindToHandler(nullptr, BHID_EnumItems, IID_PPV_ARGS(&items)))) return;
  for (std::size_t count = 0; count < kMostShellItems; ++count) {
    ComPtr<IShellItem> item;
    // The end of the list is S_FALSE, which SUCCEEDED would take for another item.
    if (items->Next(1, &item, nullptr) != S_OK) return;
    PWSTR display = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_NORMALDISPLAY, &display))) continue;
    const std::wstring name = TakeText(display);
    ComPtr<IShellItem2> described;
    PWSTR target = nullptr;
    // An item without a link target is still passed on, with an empty location. The pointer is
    // reset so that TakeText never frees what a failed call left behind.
    if (FAILED(item.As(&described)) || FAILED(described->GetString(kLinkTargetParsingPath, &target))) {
      target = nullptr;
    }
    AddFromIconLocation(collector, name, TakeText(target), kSourceInstalled);
  }
}

}  // namespace orvantis::platform
