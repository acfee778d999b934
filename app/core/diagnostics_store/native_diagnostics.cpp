/*
 * Gathers the accepted lines of the plugin's three log files into one list, oldest file first.
 * Trouble with one file skips that file and never fails the whole read.
 */
#include "app/core/diagnostics_store/native_diagnostics.h"

#include <deque>
#include <system_error>

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/diagnostics_store/native_log_folder.h"
#include "app/core/diagnostics_store/native_log_line.h"
#include "app/core/diagnostics_store/text_files.h"

namespace orvantis {

std::vector<std::string> readNativeDiagnostics(const std::filesystem::path& folder,
                                               std::chrono::system_clock::time_point now) {
  std::deque<std::string> kept;
  for (int number = 2; number >= 0; --number) {
    const std::filesystem::path file = folder / ("native-" + std::to_string(number) + ".log");
    // The overload with an error code reports a missing file without throwing.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // Checked before reading, so an oversized file is never loaded into memory; one of exactly
    // kNativeLogFileLimit bytes still counts.
    if (error || size > kNativeLogFileLimit) continue;
    const std::optional<std::string> bytes = readWholeFile(file);
    if (!bytes) continue;
    for (const std::string_view line : completeLines(*bytes)) {
      if (!isNativeLogLine(line, now)) continue;
      kept.emplace_back(line);
      // The limit spans all the files: the 201st accepted line pushes out the first, so the latest
      // ones remain.
      if (kept.size() > kNativeLineLimit) kept.pop_front();
    }
  }
  return {kept.begin(), kept.end()};
}

std::vector<std::string> nativeDiagnosticSnapshot(const Diagnostics& recorder,
                                                  std::chrono::system_clock::time_point now) {
  if (!recorder.persistenceEnabled()) return {};
  const std::optional<std::filesystem::path> folder = nativeLogFolder();
  if (!folder) return {};
  return readNativeDiagnostics(*folder, now);
}

}  // namespace orvantis
