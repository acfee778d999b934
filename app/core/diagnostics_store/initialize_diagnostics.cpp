#include "app/core/diagnostics_store/initialize_diagnostics.h"

#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/diagnostics_store/diagnostic_store.h"

namespace orvantis {

namespace {

// The store each recorder writes to, so that initialising again closes it.
std::map<const Diagnostics*, std::weak_ptr<DiagnosticStore>>& openStores() {
  static std::map<const Diagnostics*, std::weak_ptr<DiagnosticStore>> stores;
  return stores;
}

// A coroutine of its own so that its frame, not the sink, keeps the store
// alive while the record is written.
QCoro::Task<> appendTo(std::shared_ptr<DiagnosticStore> store, std::string record) {
  QCoro::Task<> appending = store->append(std::move(record));
  co_await std::move(appending);
}

}  // namespace

QCoro::Task<> initializeDiagnostics(Diagnostics& recorder, QString applicationSupport,
                                    std::string version, std::string build) {
  if (const std::shared_ptr<DiagnosticStore> previous = openStores()[&recorder].lock()) {
    QCoro::Task<> closing = previous->close();
    co_await std::move(closing);
  }
  std::shared_ptr<DiagnosticStore> store;
  std::exception_ptr failure;
  try {
    const std::filesystem::path support(applicationSupport.toStdU16String());
    // The platform hands out this folder created; so does this step.
    std::filesystem::create_directories(support);
    store =
        std::make_shared<DiagnosticStore>(support / "quil-diagnostics", [&recorder](bool failing) {
          recorder.setPersistenceFailure(DiagnosticPersistence::retention, failing);
        });
    QCoro::Task<std::vector<std::string>> reading = store->read();
    const std::vector<std::string> records = co_await std::move(reading);
    recorder.restore(records);
    recorder.configure(
        build, [store](std::string record) { return appendTo(store, std::move(record)); }, version);
    openStores()[&recorder] = store;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  // A store nobody writes to must not keep retrying its maintenance.
  if (store) {
    QCoro::Task<> closing = store->close();
    co_await std::move(closing);
  }
  recorder.setPersistenceFailure(DiagnosticPersistence::setup, true);
  recorder.record(DiagnosticSource::storage, DiagnosticCode::failed,
                  {.stage = DiagnosticStage::startup, .error = failure});
}

}  // namespace orvantis
