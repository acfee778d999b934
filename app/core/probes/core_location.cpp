/*
 * Looks for the core under its platform's file name in two fixed places and returns the absolute
 * path of the first runnable file.
 */
#include "app/core/probes/core_location.h"

#include <QDir>
#include <QFileInfo>

namespace orvantis::probes {
namespace {

#ifdef Q_OS_WIN
constexpr auto kCoreName = "xray.exe";
#else
constexpr auto kCoreName = "xray";
#endif

}  // namespace

std::optional<QString> findProbeCore(const QString& applicationFolder) {
  const QDir folder(applicationFolder);
  for (const QString& candidate : {folder.filePath(QString::fromLatin1(kCoreName)),
                                   folder.filePath(QStringLiteral("xray/") + QString::fromLatin1(kCoreName))}) {
    const QFileInfo info(candidate);
    // The isFile test matters outside Windows, where the first candidate has the same name as the
    // "xray" subfolder: a folder can carry the executable permission too.
    if (info.isFile() && info.isExecutable()) return info.absoluteFilePath();
  }
  return std::nullopt;
}

}  // namespace orvantis::probes
