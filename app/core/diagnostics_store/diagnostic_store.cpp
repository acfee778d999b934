/*
 * Puts the journal's work in a serial chain and runs its file access on pool threads. read, append
 * and the timer's _maintain all go through _chained, which runs one operation and then sets the
 * maintenance timer anew, whether or not it failed. Reads and accepted appends prune first, and
 * _pruneFailed carries the outcome to the choice of the next delay.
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
    : _journal(std::move(folder), options.sizeLimit),
      _onRetention(std::move(onRetention)),
      _clock(std::move(options.clock)),
      _timers(std::move(options.timers)) {}

QCoro::Task<std::vector<std::string>> DiagnosticStore::read() {
  std::vector<std::string> records;
  // The reference to records stays valid because this coroutine's frame waits until the queued
  // step has ended.
  std::function<QCoro::Task<>()> reading = [this, &records] { return _read(records); };
  QCoro::Task<> queued = _chained(std::move(reading));
  co_await std::move(queued);
  co_return records;
}

QCoro::Task<> DiagnosticStore::append(std::string record) {
  std::function<QCoro::Task<>()> appending = [this, &record] { return _append(std::move(record)); };
  QCoro::Task<> queued = _chained(std::move(appending));
  co_await std::move(queued);
}

QCoro::Task<> DiagnosticStore::close() {
  // Set before the wait, so that operations still finishing find it in _scheduleMaintenance and
  // start no new timer.
  _closed = true;
  _maintenance.reset();
  co_await _chain.drained();
}

QCoro::Task<> DiagnosticStore::_chained(std::function<QCoro::Task<>()> operation) {
  if (_closed) throw StoreClosedError();
  std::function<QCoro::Task<>()> step = [this, &operation]() -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      co_await operation();
    } catch (...) {
      // Held back so that the timer is set after a failure too; the caller still gets the
      // exception afterwards.
      failure = std::current_exception();
    }
    _scheduleMaintenance();
    if (failure) std::rethrow_exception(failure);
  };
  QCoro::Task<> queued = _chain.run<void>(std::move(step));
  co_await std::move(queued);
}

QCoro::Task<> DiagnosticStore::_read(std::vector<std::string>& records) {
  co_await _prune();
  const auto now = _clock();
  std::function<std::vector<std::string>()> work = [this, now] { return _journal.read(now); };
  QCoro::Task<std::vector<std::string>> reading = offThread(std::move(work));
  records = co_await std::move(reading);
}

QCoro::Task<> DiagnosticStore::_append(std::string record) {
  std::optional<JournalLine> line = _journal.accept(record, _clock());
  // A refused record ends here without pruning or any other file work, and the caller sees a
  // normal completion.
  if (!line) co_return;
  // If pruning throws, the record is not written and the caller gets that error.
  co_await _prune();
  std::function<void()> work = [this, accepted = std::move(*line)] { _journal.append(accepted); };
  QCoro::Task<> writing = offThread(std::move(work));
  co_await std::move(writing);
}

QCoro::Task<> DiagnosticStore::_prune() {
  const auto now = _clock();
  std::function<void()> work = [this, now] { _journal.prune(now); };
  QCoro::Task<> pruning = offThread(std::move(work));
  std::exception_ptr failure;
  try {
    co_await std::move(pruning);
  } catch (...) {
    failure = std::current_exception();
  }
  // Stored before the listener is called and the error rethrown, because _scheduleMaintenance
  // reads it once the operation has ended.
  _pruneFailed = static_cast<bool>(failure);
  try {
    _onRetention(_pruneFailed);
  } catch (...) {
    // The listener's trouble is not the store's.
  }
  if (failure) std::rethrow_exception(failure);
}

void DiagnosticStore::_scheduleMaintenance() {
  // Dropping the old timer first leaves at most one pending.
  _maintenance.reset();
  if (_closed) return;
  std::chrono::milliseconds delay = kPruneRetry;
  if (!_pruneFailed) {
    const std::optional<UtcTime> earliest = _journal.earliest();
    // With no known record time there is nothing to age out, so no timer is needed until a later
    // operation.
    if (!earliest) return;
    // An oldest record five days old gives a delay of two days, 172800000 ms; one already past its
    // seven days gives a negative value, which the clamp turns into zero.
    const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(
        *earliest + DiagnosticJournal::kRetention - _clock());
    // Never negative; never longer than a retention period, should the clock go back.
    delay = std::clamp(
        due, std::chrono::milliseconds::zero(),
        std::chrono::duration_cast<std::chrono::milliseconds>(DiagnosticJournal::kRetention));
  }
  // The returned task is dropped here, which is why _maintain catches what the pruning throws.
  _maintenance = _timers(delay, [this] { _maintain(); });
}

QCoro::Task<> DiagnosticStore::_maintain() {
  if (_closed) co_return;
  std::function<QCoro::Task<>()> pruning = [this] { return _prune(); };
  QCoro::Task<> queued = _chained(std::move(pruning));
  try {
    co_await std::move(queued);
  } catch (...) {
    // Reported through the retention callback and retried by the schedule.
  }
}

}  // namespace orvantis
