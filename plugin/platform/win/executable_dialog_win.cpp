// The system's file-open dialog for one executable.

#include <windows.h>

#include <shobjidl.h>
#include <wrl/client.h>

#include <filesystem>

#include "plugin/platform/installed_programs.h"
#include "plugin/platform/win/com_apartment.h"
#include "plugin/platform/win/program_sources.h"
#include "plugin/platform/win/wide_text.h"

namespace orvantis::platform {

PickedExecutable PickExecutable(void* ownerWindow) {
  const ComApartment com;
  Microsoft::WRL::ComPtr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) return {};
  FILEOPENDIALOGOPTIONS options = 0;
  if (FAILED(dialog->GetOptions(&options)) ||
      FAILED(dialog->SetOptions(options | FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST))) {
    return {};
  }
  const COMDLG_FILTERSPEC programs = {L"Программы", L"*.exe"};
  dialog->SetFileTypes(1, &programs);
  dialog->SetTitle(L"Программа мимо туннеля");
  if (FAILED(dialog->Show(static_cast<HWND>(ownerWindow)))) return {};  // cancelled or failed

  Microsoft::WRL::ComPtr<IShellItem> chosen;
  PWSTR path = nullptr;
  if (FAILED(dialog->GetResult(&chosen)) || FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) return {};
  const std::wstring file(path);
  CoTaskMemFree(path);
  const std::string id = ToUtf8(file);
  if (id.empty()) return {};
  return {PickOutcome::kPicked, InstalledProgram{id, ToUtf8(std::filesystem::path(file).filename().wstring()),
                                                 FileIconPng(file), true, kSourceRunning}};
}

}  // namespace orvantis::platform
