#include "app/core/probes/core_location.h"

#include <QDir>
#include <QFileInfo>

namespace orvantis::probes {

std::optional<QString> findProbeCore(const QString& applicationFolder) {
  const QDir folder(applicationFolder);
  for (const QString& candidate : {folder.filePath(coreProgramName()),
                                   folder.filePath(QStringLiteral("xray/") + coreProgramName())}) {
    const QFileInfo info(candidate);
    if (info.isFile() && info.isExecutable()) return info.absoluteFilePath();
  }
  return std::nullopt;
}

}  // namespace orvantis::probes
