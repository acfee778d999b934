/*
 * Supplies the standard folders, the package facts and the clipboard through Qt. Folders and
 * package facts are made anew on each call, while the clipboard is one object shared by all
 * callers.
 */
#include "app/core/platform/platform_services.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStandardPaths>

namespace orvantis::platform {
namespace {

class SystemClipboard final : public Clipboard {
 public:
  // Nothing is stored in the class: each call goes to the system clipboard, so text copied in
  // other programs is seen too.
  void setText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
  QString text() const override { return QGuiApplication::clipboard()->text(); }
};

}  // namespace

Folders standardFolders() {
  return Folders{QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                 QStandardPaths::writableLocation(QStandardPaths::TempLocation),
                 QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)};
}

PackageInfo packageInfo() {
  // QStringLiteral needs string literals, so the build must define both macros with their quotes.
  return PackageInfo{QStringLiteral(ORVANTIS_VERSION), QStringLiteral(ORVANTIS_BUILD_NUMBER)};
}

Clipboard& systemClipboard() {
  // Created on first use and kept until the program ends; callers get a reference and own nothing.
  static SystemClipboard clipboard;
  return clipboard;
}

}  // namespace orvantis::platform
