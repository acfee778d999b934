#pragma once
// The start-up step that gives the recorder its journal.

#include <QCoroTask>
#include <QString>
#include <string>

namespace orvantis {

class Diagnostics;

// Closes the journal a previous call opened for this recorder (waiting for its
// work), opens the one in "quil-diagnostics" inside `applicationSupport`, puts
// its records back into the recorder and makes it the recorder's sink. On
// failure the recorder stays in memory only, with the `setup` persistence
// failure raised and a storage/failed/startup record; it never throws.
QCoro::Task<> initializeDiagnostics(Diagnostics& recorder, QString applicationSupport,
                                    std::string version, std::string build);

}  // namespace orvantis
