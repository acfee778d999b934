#include "app/core/foundation/quit_on_signals.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

#include <chrono>
#include <thread>

namespace orvantis {
namespace {

QCoreApplication* quitting = nullptr;

// Runs on a thread of the console's own; the quit is queued to the UI thread.
BOOL WINAPI onConsoleEvent(DWORD event) {
  if (quitting == nullptr) return FALSE;
  QMetaObject::invokeMethod(quitting, &QCoreApplication::quit, Qt::QueuedConnection);
  if (event == CTRL_CLOSE_EVENT) {
    // Windows ends the process when this returns: give teardown its time.
    std::this_thread::sleep_for(std::chrono::seconds(4));
  }
  return TRUE;
}

}  // namespace

void quitOnStopSignals(QCoreApplication& application) {
  if (quitting != nullptr) return;
  quitting = &application;
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

}  // namespace orvantis
