#pragma once
// Writes the diagnostics preview to a text file the person can share.

#include <QString>
#include <chrono>
#include <optional>
#include <string_view>

namespace orvantis {

class Diagnostics;

// The platform's folders an export may go to; empty when it names none.
struct ExportFolders {
  QString downloads;
  QString documents;
};

// Sanitizes `preview` again and writes it to "orvantis-diagnostics-<incident>.txt"
// in Downloads (Documents when there is none), creating the folder; gives the
// file's path, or none while the recorder works in memory only. Throws when
// the file cannot be written.
std::optional<QString> exportDiagnosticSnapshot(
    const Diagnostics& recorder, std::string_view preview, const ExportFolders& folders,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace orvantis
