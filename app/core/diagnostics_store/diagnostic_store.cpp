/*
 * Runs the journal's reads, appends and prunings one at a time through a serial chain, with the
 * file work handed to offThread. Both read and append go through chained, which queues the
 * operation and, when it ends, sets the maintenance timer anew; the timer's maintain takes the
 * same path. A read, or an append whose record is accepted, prunes first, and the outcome in
 * pruneFailed_ decides when the next maintenance comes. Once closed_ is set, nothing new is queued
 * and no timer is started.
 */
#include "app/core/diagnostics_store/diagnostic_store.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "app/core/diagnostics_store/off_thread.h"
#include "app/core/diagnostics_store/store_closed_error.h"

namespace orvantis {

DiagnosticStore::DiagnosticStore(std::filesystem::path folder,
                                 std::function<void(bool failing)> onRetention,
                                 DiagnosticStoreOptions options)
    : journal_(std::move(folder), options.sizeLimit),
      onRetention_(std::move(onRetention)),
      clock_(std::move(options.clock)),
      timers_(std::move(options.timers)) {}

QCoro::Task<std::vector<std::string>> DiagnosticStore::read() {
  std::vector<std::string> records;
  // Refers to records in this coroutine's frame, which lasts until the queued step has filled it.
  std::function<QCoro::Task<>()> reading = [this, &records] { return readInto(records); };
  QCoro::Task<> queued = chained(std::move(reading));
  co_await std::move(queued);
  co_return records;
}

QCoro::Task<> DiagnosticStore::append(std::string record) {
  std::function<QCoro::Task<>()> appending = [this, &record] { return appendNow(std::move(record)); };
  QCoro::Task<> queued = chained(std::move(appending));
  co_await std::move(queued);
}

QCoro::Task<> DiagnosticStore::close() {
  // Set before waiting, so that steps still in the chain finish without starting another timer.
  closed_ = true;
  maintenance_.reset();
  co_await chain_.drained();
}

QCoro::Task<> DiagnosticStore::chained(std::function<QCoro::Task<>()> operation) {
  if (closed_) throw StoreClosedError();
  std::function<QCoro::Task<>()> step = [this, &operation]() -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      co_await operation();
    } catch (...) {
      failure = std::current_exception();
    }
    // Runs after success and failure alike, inside the chain step, so no other operation is
    // changing the journal while its earliest time is read. The caller gets the failure
    // afterwards.
    scheduleMaintenance();
    if (failure) std::rethrow_exception(failure);
  };
  QCoro::Task<> queued = chain_.run<void>(std::move(step));
  co_await std::move(queued);
}

QCoro::Task<> DiagnosticStore::readInto(std::vector<std::string>& records) {
  co_await pruneNow();
  const auto now = clock_();
  std::function<std::vector<std::string>()> work = [this, now] { return journal_.read(now); };
  QCoro::Task<std::vector<std::string>> reading = offThread(std::move(work));
  records = co_await std::move(reading);
}

QCoro::Task<> DiagnosticStore::appendNow(std::string record) {
  // Freshness is judged when the record's turn comes, not when append was called. A refused record
  // ends here without any file work.
  std::optional<JournalLine> line = journal_.accept(record, clock_());
  if (!line) co_return;
  co_await pruneNow();
  std::function<void()> work = [this, accepted = std::move(*line)] { journal_.append(accepted); };
  QCoro::Task<> writing = offThread(std::move(work));
  co_await std::move(writing);
}

QCoro::Task<> DiagnosticStore::pruneNow() {
  const auto now = clock_();
  std::function<void()> work = [this, now] { journal_.prune(now); };
  QCoro::Task<> pruning = offThread(std::move(work));
  std::exception_ptr failure;
  try {
    co_await std::move(pruning);
  } catch (...) {
    failure = std::current_exception();
  }
  // Stored before the rethrow because scheduleMaintenance reads it next. The rethrow also ends the
  // read or append that asked for the pruning, so nothing is written after a failed one.
  pruneFailed_ = static_cast<bool>(failure);
  try {
    onRetention_(pruneFailed_);
  } catch (...) {
    // The listener's trouble is not the store's.
  }
  if (failure) std::rethrow_exception(failure);
}

// Keeps at most one timer: the old one goes first. After a failed pruning the wait is kPruneRetry,
// otherwise it lasts until the oldest record reaches the retention age; a record 6 days and 23
// hours old gives one hour. With no known record no timer is needed until a later operation ends.
void DiagnosticStore::scheduleMaintenance() {
  maintenance_.reset();
  if (closed_) return;
  std::chrono::milliseconds delay = kPruneRetry;
  if (!pruneFailed_) {
    const std::optional<UtcTime> earliest = journal_.earliest();
    if (!earliest) return;
    const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(
        *earliest + DiagnosticJournal::kRetention - clock_());
    // Never negative; never longer than a retention period, should the clock go back.
    delay = std::clamp(
        due, std::chrono::milliseconds::zero(),
        std::chrono::duration_cast<std::chrono::milliseconds>(DiagnosticJournal::kRetention));
  }
  maintenance_ = timers_(delay, [this] { maintain(); });
}

QCoro::Task<> DiagnosticStore::maintain() {
  if (closed_) co_return;
  std::function<QCoro::Task<>()> pruning = [this] { return pruneNow(); };
  // Queued like any other operation, so it cannot run beside a read or append, and its end sets
  // the next timer.
  QCoro::Task<> queued = chained(std::move(pruning));
  try {
    co_await std::move(queued);
  } catch (...) {
    // Reported through the retention callback and retried by the schedule.
  }
}

}  // namespace orvantis
