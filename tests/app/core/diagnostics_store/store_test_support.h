#pragma once

// Shared by the diagnostic store's tests: a fixed moment, records dated
// around it, files in a private temporary folder, and waiting for work that
// finishes on the event loop.

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QtGlobal>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/core/diagnostics/diagnostic_operation.h"
#include "app/core/diagnostics/diagnostic_record.h"

namespace orvantis::testing {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// 2025-03-04T05:06:07.000Z
inline const Clock::time_point kNow = std::chrono::sys_days{std::chrono::year{2025} / 3 / 4} +
                                      std::chrono::hours{5} + std::chrono::minutes{6} +
                                      std::chrono::seconds{7};

// A canonical record written at `at`, with its own incident.
inline std::string recordAt(Clock::time_point at, std::vector<std::string> stack = {}) {
  return encodeRecord(DiagnosticRecord{
      .utc = std::chrono::floor<std::chrono::microseconds>(at),
      .version = "unknown",
      .build = "unknown",
      .platform = "unknown",
      .source = DiagnosticSource::vpn,
      .code = DiagnosticCode::started,
      .incident = DiagnosticOperation().incident(),
      .error = "none",
      .stack = std::move(stack),
  });
}

inline void writeFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The file's bytes; empty when it is missing.
inline std::string fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string joinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

// Runs the event loop until `done` holds, for work that finishes off the
// test's own call chain (the thread pool, queued drains). Gives up after a
// minute so a broken test fails instead of hanging.
inline bool settleUntil(const std::function<bool()>& done) {
  QTimer wake;
  wake.start(100);
  for (int round = 0; round < 600 && !done(); ++round) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return done();
}

// Waits for the task and gives its result or rethrows its error here
// (QCoro's own waitFor never returns from a task that throws).
template <typename T>
T completed(QCoro::Task<T> task) {
  std::exception_ptr failure;
  if constexpr (std::is_void_v<T>) {
    auto run = [](QCoro::Task<T> inner, std::exception_ptr& error) -> QCoro::Task<> {
      try {
        co_await std::move(inner);
      } catch (...) {
        error = std::current_exception();
      }
    };
    QCoro::waitFor(run(std::move(task), failure));
    if (failure) std::rethrow_exception(failure);
  } else {
    std::optional<T> result;
    auto run = [](QCoro::Task<T> inner, std::exception_ptr& error,
                  std::optional<T>& out) -> QCoro::Task<> {
      try {
        out = co_await std::move(inner);
      } catch (...) {
        error = std::current_exception();
      }
    };
    QCoro::waitFor(run(std::move(task), failure, result));
    if (failure) std::rethrow_exception(failure);
    return std::move(*result);
  }
}

// The error the task ends with, if any.
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T> task) {
  try {
    completed(std::move(task));
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// A folder of the test's own, removed afterwards.
struct TempFolder {
  QTemporaryDir dir;
  fs::path path() const { return fs::path(dir.path().toStdU16String()); }
};

// Sets or unsets one environment variable for the holder's lifetime.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), saved_(qgetenv(name)) {
    if (value) {
      qputenv(name, QByteArray::fromStdString(*value));
    } else {
      qunsetenv(name);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() {
    if (had_) {
      qputenv(name_, saved_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_;
  QByteArray saved_;
};

}  // namespace orvantis::testing
