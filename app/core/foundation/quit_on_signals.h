#pragma once
// Turns the system's polite stop requests (SIGINT and SIGTERM; Ctrl+C, Ctrl+Break
// and console close on Windows) into an orderly application quit, so that
// teardown restores the system proxy and stops the core instead of the
// process just ending.

class QCoreApplication;

namespace orvantis {

// Installs the handlers once, for the life of `application`. A second
// request while quitting is taken as the same one.
void quitOnStopSignals(QCoreApplication& application);

}  // namespace orvantis
