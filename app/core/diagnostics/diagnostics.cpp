/*
 * Turns reports into encoded records, keeps them in a bounded ring in memory and, once configure
 * has set a sink, queues them for writing. record drops quick repeats, encodes the rest and hands
 * the same text to both queue and ring. A single drain on the event loop passes queued texts to
 * the sink one by one. A failed write empties the queue but not the ring, which preview reads.
 */
#include "app/core/diagnostics/diagnostics.h"

#include <QMetaObject>

#include "app/core/diagnostics/diagnostic_error.h"
#include "app/core/diagnostics/diagnostic_identity.h"
#include "app/core/diagnostics/diagnostic_record.h"
#include "app/core/diagnostics/failure_category.h"
#include "app/core/diagnostics/safe_stack.h"
#include "app/core/diagnostics/stored_record.h"

namespace orvantis {

namespace {

using std::chrono::milliseconds;

// A timeout while refreshing over the CDN might give "api:failed:request:timeout:refresh:cdn";
// reports that differ in any part do not suppress each other.
std::string dedupKey(DiagnosticSource source, DiagnosticCode code, DiagnosticStage stage,
                     std::string_view category, DiagnosticAction action, DiagnosticRoute route) {
  std::string key;
  for (const std::string_view part :
       {toText(source), toText(code), toText(stage), category, toText(action), toText(route)}) {
    if (!key.empty()) key += ':';
    key += part;
  }
  return key;
}

}  // namespace

// created_ is read from clock_, so clock_ must be declared before it in the class. The identity
// stays "unknown" until configure runs.
Diagnostics::Diagnostics(DiagnosticClock clock, QObject* parent)
    : QObject(parent),
      clock_(std::move(clock)),
      created_(clock_.monotonicNow()),
      version_(kUnknownIdentity),
      build_(kUnknownIdentity),
      platform_(kUnknownIdentity) {}

Diagnostics& Diagnostics::current() {
  // Never destroyed: the error hooks may still report while statics go away.
  static Diagnostics* const instance = new Diagnostics();
  return *instance;
}

void Diagnostics::record(DiagnosticSource source, DiagnosticCode code, DiagnosticDetails details,
                         std::source_location where) noexcept {
  const std::string category = failureCategory(details.error);
  const std::string key =
      dedupKey(source, code, details.stage, category, details.action, details.route);
  const auto now = std::chrono::duration_cast<milliseconds>(clock_.monotonicNow() - created_);
  // Records of an operation skip this test, so its start and outcome both survive.
  if (!details.operation) {
    const auto last = lastRecorded_.find(key);
    // An unseen key counts as recorded one window before creation, so even a report at time 0
    // passes.
    const milliseconds previous = last == lastRecorded_.end() ? -kDedupWindow : last->second;
    if (now - previous < kDedupWindow) return;
  }
  // Dropped repeats never get here and so do not extend the window: of reports at 0, half a window
  // and one window, the first and third are kept.
  lastRecorded_[key] = now;

  std::vector<DiagnosticLocation> locations = throwSites(details.error);
  // The error's own throw sites lead, then the caller's stack, then the place that reported it.
  locations.insert(locations.end(), details.stack.begin(), details.stack.end());
  locations.push_back(DiagnosticLocation::of(where));
  // An attached error raises the default severity even for a code such as degraded; a severity
  // given in the details still wins.
  const bool failing = details.error || code == DiagnosticCode::failed;
  // Without an operation the record gets a fresh incident number of its own.
  const DiagnosticOperation operation = details.operation.value_or(DiagnosticOperation());

  std::string text = encodeRecord(DiagnosticRecord{
      .utc = std::chrono::floor<std::chrono::microseconds>(clock_.wallNow()),
      .mono = static_cast<std::uint64_t>(now.count()),
      .version = version_,
      .build = build_,
      .platform = platform_,
      .source = source,
      .code = code,
      .stage = details.stage,
      .action = details.action,
      .route = details.route,
      .severity =
          details.severity.value_or(failing ? DiagnosticSeverity::error : DiagnosticSeverity::info),
      .incident = operation.incident(),
      .error = category,
      .stack = safeStack(locations),
  });
  // The queue gets a copy, because the ring then takes the text itself by move.
  if (sink_) enqueue(text);
  addToRing(std::move(text));
}

void Diagnostics::configure(std::string_view build, DiagnosticSink sink, std::string_view version) {
  sink_ = std::move(sink);
  // Applies to later records only; texts already in the ring keep the identity they were encoded
  // with.
  version_ = safeVersion(version);
  build_ = safeBuild(build);
  platform_ = buildPlatform();
  persistenceEnabled_ = true;
  setPersistenceFailure(DiagnosticPersistence::setup, false);
}

// Restored lines go to the ring but not to the queue, so they are not written a second time.
void Diagnostics::restore(const std::vector<std::string>& lines) {
  const auto now = clock_.wallNow();
  for (const std::string& line : lines) {
    auto canonical = safeStored(line);
    if (canonical && isFresh(*canonical, now)) addToRing(std::move(*canonical));
  }
}

void Diagnostics::setPersistenceFailure(DiagnosticPersistence kind, bool failing) {
  // Compared with the state after the change, so listeners hear only when the overall answer
  // flips.
  const bool wasFailing = persistenceFailing();
  if (failing) {
    persistenceFailures_.insert(kind);
  } else {
    persistenceFailures_.erase(kind);
  }
  if (persistenceFailing() != wasFailing) emit persistenceFailingChanged(persistenceFailing());
}

std::string Diagnostics::preview() const {
  const auto now = clock_.wallNow();
  std::string joined;
  for (const std::string& text : ring_) {
    // Stale texts are skipped here but stay in the ring.
    if (!isFresh(text, now)) continue;
    if (!joined.empty()) joined += '\n';
    joined += text;
  }
  return joined;
}

void Diagnostics::addToRing(std::string text) {
  ring_.push_back(std::move(text));
  while (ring_.size() > kRingLimit) ring_.pop_front();
  ++revision_;
  emit revisionChanged(revision_);
}

void Diagnostics::enqueue(std::string text) {
  // A full queue drops the newest text from the write path; the ring keeps it.
  if (pending_.size() >= kPendingLimit) return;
  pending_.push_back(std::move(text));
  // A drain already scheduled or running picks this text up in its loop; a second one could break
  // the order of writes.
  if (draining_) return;
  draining_ = true;
  // Later on the event loop, so recording never waits for the disk.
  QMetaObject::invokeMethod(
      this, [this] { drain(); }, Qt::QueuedConnection);
}

QCoro::Task<> Diagnostics::drain() {
  while (!pending_.empty()) {
    // Taken off the queue before the await, since record may add texts while the sink works.
    std::string text = std::move(pending_.front());
    pending_.pop_front();
    bool written = true;
    try {
      co_await sink_(std::move(text));
    } catch (...) {
      written = false;
    }
    if (!written) {
      // Later texts would most likely fail the same way; the ring keeps them.
      setPersistenceFailure(DiagnosticPersistence::write, true);
      pending_.clear();
      break;
    }
    setPersistenceFailure(DiagnosticPersistence::write, false);
  }
  // No await lies between the loop's end and this reset, so a text queued later starts a new
  // drain.
  draining_ = false;
}

}  // namespace orvantis
