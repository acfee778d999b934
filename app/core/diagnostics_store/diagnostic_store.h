#pragma once
// The journal of the diagnostic recorder on disk. All file work runs off the
// event loop, one operation after another; a maintenance timer deletes files
// once their oldest record has aged out, and retries a failed pruning.

#include <QCoroTask>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/diagnostics_store/diagnostic_journal.h"
#include "app/core/foundation/serial_chain.h"
#include "app/core/diagnostics_store/store_timer.h"

namespace orvantis {

struct DiagnosticStoreOptions {
  std::uintmax_t sizeLimit = DiagnosticJournal::kLargestLimit;
  std::function<std::chrono::system_clock::time_point()> clock = [] {
    return std::chrono::system_clock::now();
  };
  StoreTimerFactory timers = qtStoreTimers();
};

class DiagnosticStore {
 public:
  static constexpr std::chrono::seconds kPruneRetry{60};

  // `onRetention` hears true when a pruning fails and false when one succeeds.
  // Close the store before destroying it: queued work refers to it.
  DiagnosticStore(std::filesystem::path folder, std::function<void(bool failing)> onRetention,
                  DiagnosticStoreOptions options = {});

  // The valid, fresh records on disk, oldest first.
  QCoro::Task<std::vector<std::string>> read();
  // Completes when the record is on disk, or was dropped as invalid, stale or
  // too large; throws when the file work fails.
  QCoro::Task<> append(std::string record);
  // Completes when all queued work has ended; later operations throw
  // StoreClosedError at once.
  QCoro::Task<> close();

 private:
  QCoro::Task<> chained(std::function<QCoro::Task<>()> operation);
  QCoro::Task<> readInto(std::vector<std::string>& records);
  QCoro::Task<> appendNow(std::string record);
  QCoro::Task<> pruneNow();
  void scheduleMaintenance();
  QCoro::Task<> maintain();

  DiagnosticJournal journal_;
  std::function<void(bool)> onRetention_;
  std::function<std::chrono::system_clock::time_point()> clock_;
  StoreTimerFactory timers_;
  std::unique_ptr<StoreTimer> maintenance_;
  SerialChain chain_;
  bool closed_ = false;
  bool pruneFailed_ = false;
};

}  // namespace orvantis
