#pragma once

// The program-wide capture of errors nobody handled: Qt's critical and fatal
// messages, exceptions that end the program, and exceptions escaping a task.
// Each becomes one record; a message's text never does.

#include <exception>
#include <functional>
#include <source_location>

#include "app/core/diagnostics/diagnostics.h"

namespace orvantis {

// Records qCritical and qFatal (source framework, code failed, the message's
// source location when Qt knows it) and passes every message on to the
// handler installed before. Messages from other threads are recorded on the
// recorder's thread.
void installQtMessageCapture(Diagnostics& recorder = Diagnostics::current());

// Makes std::terminate record the exception in flight, if any (source
// framework, code failed), then abort. Records only on the recorder's thread:
// it has no locks.
void installTerminateCapture(Diagnostics& recorder = Diagnostics::current());

// Records an exception that escaped a coroutine task (source async, code
// failed); `where` is the place that observed it:
//   try { co_await work(); } catch (...) { recordUncaught(std::current_exception()); }
void recordUncaught(std::exception_ptr error,
                    std::source_location where = std::source_location::current(),
                    Diagnostics& recorder = Diagnostics::current());

// The program entry's wrapper: installs both hooks, then runs the body. An
// exception escaping the body is recorded like a task's and gives EXIT_FAILURE.
int runDiagnosticApp(const std::function<int()>& body,
                     std::source_location where = std::source_location::current(),
                     Diagnostics& recorder = Diagnostics::current());

}  // namespace orvantis
