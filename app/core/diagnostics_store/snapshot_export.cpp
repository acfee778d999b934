/*
 * Turns the on-screen preview into a file: picks the folder, cleans the text, writes it and hands
 * back the path. It does nothing when the recorder does not persist.
 */
#include "app/core/diagnostics_store/snapshot_export.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/core/diagnostics/diagnostic_operation.h"
#include "app/core/diagnostics/diagnostics.h"
#include "app/core/diagnostics_store/snapshot_sanitizer.h"

namespace orvantis {

std::optional<QString> exportDiagnosticSnapshot(const Diagnostics& recorder,
                                                std::string_view preview,
                                                const ExportFolders& folders,
                                                std::chrono::system_clock::time_point now) {
  if (!recorder.persistenceEnabled()) return std::nullopt;
  namespace fs = std::filesystem;
  const QString& chosen = folders.downloads.isEmpty() ? folders.documents : folders.downloads;
  const fs::path folder(chosen.toStdU16String());
  const fs::path file =
      folder / ("orvantis-diagnostics-" + DiagnosticOperation().incident() + ".txt");
  // Cleaning comes before the folder is created, so an exception from it leaves nothing on disk.
  const std::string text = sanitizeDiagnosticSnapshot(preview, now);
  fs::create_directories(folder);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Small writes sit in the stream's buffer; without the flush a full disk would go unnoticed by
  // the check below.
  out.flush();
  if (!out) throw fs::filesystem_error("export", file, std::make_error_code(std::errc::io_error));
  return QString::fromStdU16String(file.u16string());
}

}  // namespace orvantis
