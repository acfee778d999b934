#pragma once

// The rotating log files of the native plugin and the thread that writes them.
// Callers only queue lines; all file work happens on the writer thread, so a
// slow or broken disk never holds up the VPN or proxy code that reports.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace native_diagnostics {

// Where the store reads the time; tests replace it to avoid waiting.
struct Clock {
  std::function<std::int64_t()> wallMs;       // milliseconds since the Unix epoch
  std::function<std::int64_t()> monotonicMs;  // milliseconds of a clock that never goes back
};

Clock SystemClock();

class Store {
 public:
  // maxBytes is clamped to 256..2097152; it bounds each of the three files.
  Store(std::filesystem::path folder, std::uintmax_t maxBytes, Clock clock = SystemClock());
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  // Writes what is queued, then ends the writer. The plugin's store is never
  // destroyed; stores made by tests are.
  ~Store();

  // Queues one record from any thread. The same record is kept at most once
  // per 5 s, and nothing is kept while 256 lines wait. Never throws.
  void Write(std::string_view source, std::string_view phase, std::string_view event);

  // Blocks until every queued line has been written (or given up on).
  // For tests and orderly shutdown only.
  void Flush();

 private:
  void Run();
  void Append(const std::string& line);
  void Prune();
  std::filesystem::path File(int n) const;
  static std::int64_t FirstTimestamp(const std::filesystem::path& path);

  const std::filesystem::path folder;
  const std::uintmax_t maxBytes;
  const Clock clock;

  std::mutex queueMutex;
  std::condition_variable queueSignal;
  std::condition_variable idleSignal;
  std::deque<std::string> pendingLines;
  std::unordered_map<std::string, std::int64_t> lastAccepted;
  bool stopping = false;  // no writer, or the store is going away: queue nothing more
  bool writing = false;   // the writer holds a line outside the lock; Flush waits for it
  std::thread writerThread;
};

}  // namespace native_diagnostics
