/*
 * Queues log records from any thread and writes them on one thread into three rotating files.
 * Write filters and queues under queueMutex; Run takes one line at a time, releases the lock and
 * calls Append, or Prune when it wakes without a line. The queue, the repeat table and the two
 * state flags share that mutex, while the files are touched by the writer thread alone.
 */
#include "plugin/system/native_diagnostics_store.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <system_error>
#include <utility>

#include "plugin/system/native_diagnostics_words.h"

namespace native_diagnostics {
namespace {

constexpr std::uintmax_t kMinBytes = 256;
constexpr std::uintmax_t kMaxBytes = 2 << 20;  // 2 MiB
constexpr std::size_t kMaxPendingLines = 256;
// The comparison in Write is inclusive: a record accepted at 10000 ms is dropped up to 14999 and
// accepted again at 15000.
constexpr std::int64_t kRepeatWindowMs = 4999;
constexpr std::int64_t kCurrentFileAgeMs = 24 * 60 * 60 * 1000;  // start a fresh file daily
constexpr std::int64_t kRetentionMs = 604800000;      // keep a week
constexpr auto kPruneInterval = std::chrono::seconds(60);

template <typename C>
std::int64_t MillisecondsOf() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(C::now().time_since_epoch()).count();
}

}  // namespace

Clock SystemClock() {
  return {MillisecondsOf<std::chrono::system_clock>, MillisecondsOf<std::chrono::steady_clock>};
}

Store::Store(std::filesystem::path folder, std::uintmax_t maxBytes, Clock clock)
    : folder(std::move(folder)), maxBytes(std::clamp(maxBytes, kMinBytes, kMaxBytes)), clock(std::move(clock)) {
  try {
    // Started in the body, once every member is constructed, because Run uses the mutex, signals
    // and queue at once.
    writerThread = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // Without a writer, queued lines would only pile up; accept none instead.
    const std::lock_guard lock(queueMutex);
    stopping = true;
  }
}

Store::~Store() {
  {
    const std::lock_guard lock(queueMutex);
    // Set under the lock so the writer cannot miss the change between testing its condition and
    // going to sleep.
    stopping = true;
  }
  queueSignal.notify_one();
  // Not joinable when the constructor failed to start the thread.
  if (writerThread.joinable()) {
    writerThread.join();
  }
}

void Store::Write(std::string_view source, std::string_view phase, std::string_view event) {
  try {
    std::string record = SafeRecord(source, phase, event);
    const std::int64_t now = clock.monotonicMs();
    const std::lock_guard lock(queueMutex);
    if (stopping || pendingLines.size() >= kMaxPendingLines) {
      return;
    }
    const auto last = lastAccepted.find(record);
    // A dropped repeat does not renew the stored time, so a steady stream still gets one line
    // through per window.
    if (last != lastAccepted.end() && now - last->second <= kRepeatWindowMs) {
      return;
    }
    pendingLines.push_back(std::to_string(clock.wallMs()) + " " + std::to_string(now) + " " + record + "\n");
    // The key carries no timestamps and is built from fixed words, so the table cannot exceed 5
    // sources x 10 phases x 16 events = 800 entries.
    lastAccepted.insert_or_assign(std::move(record), now);
    queueSignal.notify_one();
  } catch (...) {
    // Reporting must never disturb the code that reports.
  }
}

void Store::Flush() {
  std::unique_lock lock(queueMutex);
  // An empty queue is not enough, since Run removes a line before writing it.
  idleSignal.wait(lock, [this] { return pendingLines.empty() && !writing; });
}

void Store::Run() {
  std::unique_lock lock(queueMutex);
  for (;;) {
    const auto deadline = std::chrono::steady_clock::now() + kPruneInterval;
    queueSignal.wait_until(lock, deadline, [this] { return !pendingLines.empty() || stopping; });
    // The writer ends only on an empty queue, so lines accepted before the stop are still handled.
    if (pendingLines.empty() && stopping) {
      return;
    }
    std::optional<std::string> line;
    // No line here means the wait ran out, which leads to a Prune and keeps old files expiring
    // while nothing is reported.
    if (!pendingLines.empty()) {
      line = std::move(pendingLines.front());
      pendingLines.pop_front();
    }
    writing = true;
    lock.unlock();
    try {
      if (line) {
        Append(*line);
      } else {
        Prune();
      }
    } catch (...) {
      // A line that cannot be written is lost; the log is best effort.
    }
    lock.lock();
    writing = false;
    idleSignal.notify_all();
  }
}

void Store::Append(const std::string& line) {
  std::filesystem::create_directories(folder);
  Prune();
  const std::filesystem::path current = File(0);
  if (std::filesystem::exists(current)) {
    // With a limit of 256, a 200-byte file still takes a 56-byte line, but a 57-byte one rotates
    // it first.
    const bool full = std::filesystem::file_size(current) + line.size() > maxBytes;
    const bool old = FirstTimestamp(current) < clock.wallMs() - kCurrentFileAgeMs;
    if (full || old) {
      // Files shift from the oldest end, 2 removed, 1 to 2, then 0 to 1, so each rename finds its
      // target name free.
      std::filesystem::remove(File(2));
      if (std::filesystem::exists(File(1))) {
        std::filesystem::rename(File(1), File(2));
      }
      std::filesystem::rename(current, File(1));
    }
  }
  // Binary, so Windows writes LF only; the default sharing lets viewers read along.
  std::ofstream out(current, std::ios::binary | std::ios::app);
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

void Store::Prune() {
  const std::int64_t oldest = clock.wallMs() - kRetentionMs;
  for (int n = 0; n < 3; ++n) {
    const std::filesystem::path file = File(n);
    if (!std::filesystem::exists(file)) {
      continue;
    }
    // Age is that of the first line, so a file goes as a whole, newer lines included.
    if (FirstTimestamp(file) < oldest || std::filesystem::file_size(file) > maxBytes) {
      std::filesystem::remove(file);
    }
  }
}

std::filesystem::path Store::File(int n) const { return folder / ("native-" + std::to_string(n) + ".log"); }

std::int64_t Store::FirstTimestamp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::int64_t timestamp = 0;
  // A file we cannot date counts as older than any limit.
  if (!(in >> timestamp)) {
    return 0;
  }
  return timestamp;
}

}  // namespace native_diagnostics
