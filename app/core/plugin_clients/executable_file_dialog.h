#pragma once
// Qt's file dialog for one executable, where the plugin shows none (Linux).
// Needs a QApplication.

#include <QString>

namespace orvantis::bypass {

// The chosen file's path; empty when cancelled.
QString chooseExecutableWithQt();

}  // namespace orvantis::bypass
