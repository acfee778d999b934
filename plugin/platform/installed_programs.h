#pragma once
// The programs installed on this computer, for the per-program bypass: each
// with its executable's full path, a display name and a PNG icon, gathered
// from the system's own records and the running processes. Only local,
// user-level executables are reported; each executable and each name once.
//
// Windows: Start menu shortcuts, the shell's application folder, the
// Uninstall registry, Steam's libraries and the running processes.
// Linux: the XDG application entries and this user's running processes.

#include <cstdint>
#include <string>
#include <vector>

namespace orvantis::platform {

struct InstalledProgram {
  std::string id;                  // executable's full path (UTF-8); empty when none is known
  std::string name;                // display name (UTF-8)
  std::vector<std::uint8_t> icon;  // PNG image; empty when there is none
  bool exists = true;
  std::string source;  // "installed" or "running"

  friend bool operator==(const InstalledProgram&, const InstalledProgram&) = default;
};

inline constexpr char kSourceInstalled[] = "installed";
inline constexpr char kSourceRunning[] = "running";

// The whole enumeration, sorted by name (UTF-8 byte order). One at a time in
// the process; takes seconds on a full system. Never on the UI thread.
std::vector<InstalledProgram> ListPrograms();

enum class PickOutcome {
  kPicked,
  kCancelled,        // closed without a choice, or the dialog failed
  kNotOnThisSystem,  // the application shows its own dialog here
};

struct PickedExecutable {
  PickOutcome outcome = PickOutcome::kCancelled;
  InstalledProgram program;  // kPicked only; source "running"
};

// The system's modal file-open dialog for one executable, owned by
// `ownerWindow` (may be null). UI thread.
PickedExecutable PickExecutable(void* ownerWindow);

}  // namespace orvantis::platform
