/*
 * Builds the plugin's log folder path from LOCALAPPDATA on Windows; an unset or empty variable
 * gives no folder.
 */
#include <QString>
#include <QtGlobal>

#include "app/core/diagnostics_store/native_log_folder.h"

namespace orvantis {

std::optional<std::filesystem::path> nativeLogFolder() {
  const QString local = qEnvironmentVariable("LOCALAPPDATA");
  if (local.isEmpty()) return std::nullopt;
  return std::filesystem::path(local.toStdU16String()) / "orvantis" / "native-diagnostics";
}

}  // namespace orvantis
