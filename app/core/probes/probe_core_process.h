#pragma once
// How a measurement core ends, per system: whether it can be asked to stop
// (and remove the files it made) before it is killed, and how it is made to
// end with the program even when the program crashes.

#include <QProcess>

namespace orvantis::probes {

// POSIX: a polite signal exists. Windows console programs have none; they
// are killed at once.
extern const bool kPoliteStopExists;

// Called before the process starts.
void endWithThisProcess(QProcess& process);

}  // namespace orvantis::probes
