#pragma once

// The process-wide diagnostic recorder. Every part of the application reports
// starts, outcomes and failures here as records of fixed vocabulary; they are
// kept in a memory ring for the diagnostics screen and, once a store is
// attached, handed to it one by one in recording order.

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/diagnostics/diagnostic_clock.h"
#include "app/core/diagnostics/diagnostic_enums.h"
#include "app/core/diagnostics/diagnostic_location.h"
#include "app/core/diagnostics/diagnostic_operation.h"

namespace orvantis {

// The store's append operation: completes when the record text is written,
// throws when it could not be.
using DiagnosticSink = std::function<QCoro::Task<>(std::string record)>;

// The optional parts of a record; designated initializers name them:
//   record(DiagnosticSource::api, DiagnosticCode::failed,
//          {.stage = DiagnosticStage::request, .error = std::current_exception(),
//           .operation = op, .action = DiagnosticAction::login});
struct DiagnosticDetails {
  DiagnosticStage stage = DiagnosticStage::operation;
  // Without one: error when an error is given or the code is `failed`, else info.
  std::optional<DiagnosticSeverity> severity{};
  std::exception_ptr error{};
  // Places known to have led here, deepest first (before the reporting call).
  std::vector<DiagnosticLocation> stack{};
  // Without one, the record gets a fresh incident and may be deduplicated.
  std::optional<DiagnosticOperation> operation{};
  DiagnosticAction action = DiagnosticAction::unknown;
  DiagnosticRoute route = DiagnosticRoute::unknown;
};

class Diagnostics : public QObject {
  Q_OBJECT
  Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
  Q_PROPERTY(bool persistenceFailing READ persistenceFailing NOTIFY persistenceFailingChanged)

 public:
  static constexpr std::size_t kRingLimit = 200;
  static constexpr std::size_t kPendingLimit = 128;
  static constexpr std::chrono::milliseconds kDedupWindow{5000};

  explicit Diagnostics(DiagnosticClock clock = DiagnosticClock::system(),
                       QObject* parent = nullptr);

  // The process's recorder, created on first use on the calling thread.
  static Diagnostics& current();

  // Records one event; the stack holds the error's known throw sites, then
  // details.stack, then `where` — only those in the program's own sources.
  // Identical events without an operation within kDedupWindow collapse into one.
  void record(DiagnosticSource source, DiagnosticCode code, DiagnosticDetails details = {},
              std::source_location where = std::source_location::current()) noexcept;

  // An operation with a fresh incident number, for records that belong together.
  DiagnosticOperation operation() const { return {}; }

  // Attaches the store's sink and the product identity (anything not of the
  // safe forms becomes "unknown"); enables persistence and clears `setup`.
  void configure(std::string_view build, DiagnosticSink sink, std::string_view version);

  // Puts stored record texts back into the ring: only valid, fresh ones, and
  // without writing them again.
  void restore(const std::vector<std::string>& lines);

  void setPersistenceFailure(DiagnosticPersistence kind, bool failing);
  bool persistenceFailing() const { return !persistenceFailures_.empty(); }

  // Whether records are meant to reach the journal (set by the program entry
  // and by configure); while false the screens work in memory only.
  bool persistenceEnabled() const { return persistenceEnabled_; }
  void setPersistenceEnabled(bool enabled) { persistenceEnabled_ = enabled; }

  // The ring's record texts, oldest first.
  std::vector<std::string> events() const { return {ring_.begin(), ring_.end()}; }

  // The ring's fresh records joined with line feeds.
  std::string preview() const;

  // Increases by one with every record that enters the ring.
  qint64 revision() const { return revision_; }

 signals:
  void revisionChanged(qint64 revision);
  void persistenceFailingChanged(bool failing);

 private:
  void addToRing(std::string text);
  void enqueue(std::string text);
  QCoro::Task<> drain();

  DiagnosticClock clock_;
  std::chrono::steady_clock::time_point created_;
  std::string version_;
  std::string build_;
  std::string platform_;
  std::deque<std::string> ring_;
  std::deque<std::string> pending_;
  std::map<std::string, std::chrono::milliseconds> lastRecorded_;
  bool draining_ = false;
  DiagnosticSink sink_;
  bool persistenceEnabled_ = false;
  std::set<DiagnosticPersistence> persistenceFailures_;
  qint64 revision_ = 0;
};

}  // namespace orvantis
