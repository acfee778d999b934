/*
 * Three ways lead to one recorder: a Qt message handler, a terminate handler and a direct call for
 * caught exceptions. The two handlers are plain functions with fixed signatures, so the installers
 * leave the recorder's address in atomics for them to read. Both check the recorder's thread
 * before they record: a message from elsewhere is queued to that thread, a termination elsewhere
 * only aborts.
 */
#include "app/core/diagnostics/error_capture.h"

#include <QMetaObject>
#include <QThread>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace orvantis {

namespace {

// Read from any thread that logs or terminates.
std::atomic<Diagnostics*> messageRecorder = nullptr;
std::atomic<QtMessageHandler> previousMessageHandler = nullptr;
std::atomic<Diagnostics*> terminateRecorder = nullptr;

bool onRecorderThread(const Diagnostics& recorder) {
  return QThread::currentThread() == recorder.thread();
}

void recordFrameworkMessage(Diagnostics& recorder, DiagnosticLocation location) {
  recorder.record(DiagnosticSource::framework, DiagnosticCode::failed,
                  {.stack = {std::move(location)}});
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // A message raised while recording must not record again.
  static thread_local bool recording = false;
  Diagnostics* recorder = messageRecorder;
  if (recorder && !recording && (type == QtCriticalMsg || type == QtFatalMsg)) {
    recording = true;
    // Qt gives a null file when a message has no context, and its line is a signed int. Null
    // becomes an empty name, which safeLocation turns into none, and a negative line becomes 0
    // instead of a huge unsigned number.
    DiagnosticLocation location{context.file ? context.file : "",
                                static_cast<std::uint_least32_t>(std::max(context.line, 0)), 0};
    if (onRecorderThread(*recorder)) {
      recordFrameworkMessage(*recorder, std::move(location));
    } else {
      // The recorder is also the context object: the call runs in its thread's event loop and is
      // dropped if the recorder is destroyed first.
      QMetaObject::invokeMethod(
          recorder,
          [recorder, location = std::move(location)] {
            recordFrameworkMessage(*recorder, location);
          },
          Qt::QueuedConnection);
    }
    recording = false;
  }
  if (const QtMessageHandler previous = previousMessageHandler) previous(type, context, message);
}

[[noreturn]] void onTerminate() {
  // A failure inside the recording itself ends here again: abort at once then.
  static std::atomic_flag entered = ATOMIC_FLAG_INIT;
  Diagnostics* recorder = terminateRecorder;
  // The flag is set before anything is recorded, so a second entry skips straight to the abort.
  if (!entered.test_and_set() && recorder && onRecorderThread(*recorder)) {
    recorder->record(DiagnosticSource::framework, DiagnosticCode::failed,
                     {.error = std::current_exception()});
  }
  std::abort();
}

}  // namespace

void installQtMessageCapture(Diagnostics& recorder) {
  // Only the address is kept, so the recorder must outlive the messages. It is stored first, so
  // the handler finds it from its first call.
  messageRecorder = &recorder;
  const QtMessageHandler previous = qInstallMessageHandler(onQtMessage);
  // Installing twice must not make the handler forward to itself.
  if (previous != onQtMessage) previousMessageHandler = previous;
}

void installTerminateCapture(Diagnostics& recorder) {
  terminateRecorder = &recorder;
  std::set_terminate(onTerminate);
}

void recordUncaught(std::exception_ptr error, std::source_location where, Diagnostics& recorder) {
  // `where` is passed on explicitly; the default would name this line instead of the observer's.
  recorder.record(DiagnosticSource::async, DiagnosticCode::failed, {.error = std::move(error)},
                  where);
}

int runDiagnosticApp(const std::function<int()>& body, std::source_location where,
                     Diagnostics& recorder) {
  installQtMessageCapture(recorder);
  installTerminateCapture(recorder);
  try {
    return body();
  } catch (...) {
    recordUncaught(std::current_exception(), where, recorder);
    return EXIT_FAILURE;
  }
}

}  // namespace orvantis
