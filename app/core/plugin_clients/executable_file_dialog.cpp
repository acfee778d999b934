#include "app/core/plugin_clients/executable_file_dialog.h"

#include <QDir>
#include <QFileDialog>

namespace orvantis::bypass {

QString chooseExecutableWithQt() {
  QFileDialog dialog(nullptr, QStringLiteral("Программа мимо туннеля"), QDir::homePath());
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Executables on Linux carry no extension: the dialog can only ask for files.
  dialog.setFilter(QDir::Files | QDir::Executable | QDir::AllDirs | QDir::NoDotAndDotDot);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace orvantis::bypass
