/*
 * Turns reported events into JSON texts and keeps the latest in a memory ring, which restore() can
 * refill from stored lines and preview() joins into one text. Once configure() has set a sink,
 * record() also queues its text, and a single _drain() coroutine passes the queue to the sink in
 * order. A failing sink shows up as persistence state, not as an error to the reporter. Nothing
 * here takes a lock, so calls must not overlap across threads.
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

// Gives for example "api:failed:request:timeout:login:direct". Severity, stack and incident are
// left out, so reports that differ only in those count as repeats.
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

// _created is the zero point of mono and of the deduplication times. It reads _clock, not the
// moved-from parameter, so _clock must be declared before it.
Diagnostics::Diagnostics(DiagnosticClock clock, QObject* parent)
    : QObject(parent),
      _clock(std::move(clock)),
      _created(_clock.monotonicNow()),
      _version(kUnknownIdentity),
      _build(kUnknownIdentity),
      _platform(kUnknownIdentity) {}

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
  const auto now = std::chrono::duration_cast<milliseconds>(_clock.monotonicNow() - _created);
  // Records of an operation skip the window, so that none of its steps is lost, but they still set
  // the time that later reports without an operation are measured against.
  if (!details.operation) {
    const auto last = _lastRecorded.find(key);
    // A key not seen yet counts as recorded one full window before time zero, so even a report at
    // 0 ms passes.
    const milliseconds previous = last == _lastRecorded.end() ? -kDedupWindow : last->second;
    if (now - previous < kDedupWindow) return;
  }
  _lastRecorded[key] = now;

  // From the innermost throw site outwards: the error's own sites, then the caller's stack, then
  // the place that called record().
  std::vector<DiagnosticLocation> locations = throwSites(details.error);
  locations.insert(locations.end(), details.stack.begin(), details.stack.end());
  locations.push_back(DiagnosticLocation::of(where));
  // Decides the severity only when the caller gave none: a timeout code without an error, for
  // instance, stays info.
  const bool failing = details.error || code == DiagnosticCode::failed;
  // Without an operation the record gets an incident number of its own.
  const DiagnosticOperation operation = details.operation.value_or(DiagnosticOperation());

  std::string text = encodeRecord(DiagnosticRecord{
      .utc = std::chrono::floor<std::chrono::microseconds>(_clock.wallNow()),
      .mono = static_cast<std::uint64_t>(now.count()),
      .version = _version,
      .build = _build,
      .platform = _platform,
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
  // The queue takes a copy first, because the ring then takes the text itself.
  if (_sink) _enqueue(text);
  _addToRing(std::move(text));
}

// Records made before this call keep the identity "unknown" and stay in the ring only; they are
// not queued afterwards.
void Diagnostics::configure(std::string_view build, DiagnosticSink sink, std::string_view version) {
  _sink = std::move(sink);
  _version = safeVersion(version);
  _build = safeBuild(build);
  _platform = buildPlatform();
  _persistenceEnabled = true;
  setPersistenceFailure(DiagnosticPersistence::setup, false);
}

// Restored lines go to the ring but not to the queue, so they are not written a second time. They
// land behind whatever the ring already holds.
void Diagnostics::restore(const std::vector<std::string>& lines) {
  const auto now = _clock.wallNow();
  for (const std::string& line : lines) {
    auto canonical = safeStored(line);
    if (canonical && isFresh(*canonical, now)) _addToRing(std::move(*canonical));
  }
}

void Diagnostics::setPersistenceFailure(DiagnosticPersistence kind, bool failing) {
  const bool wasFailing = persistenceFailing();
  if (failing) {
    _persistenceFailures.insert(kind);
  } else {
    _persistenceFailures.erase(kind);
  }
  // Signals only a change of the overall state, so the success that _drain() reports after each
  // text does not repeat itself to listeners.
  if (persistenceFailing() != wasFailing) emit persistenceFailingChanged(persistenceFailing());
}

std::string Diagnostics::preview() const {
  const auto now = _clock.wallNow();
  std::string joined;
  for (const std::string& text : _ring) {
    // Texts that have aged out stay in the ring until newer ones push them out, so each preview
    // filters again.
    if (!isFresh(text, now)) continue;
    if (!joined.empty()) joined += '\n';
    joined += text;
  }
  return joined;
}

void Diagnostics::_addToRing(std::string text) {
  _ring.push_back(std::move(text));
  while (_ring.size() > kRingLimit) _ring.pop_front();
  // Raised after trimming, so listeners find the ring in its final state.
  ++_revision;
  emit revisionChanged(_revision);
}

void Diagnostics::_enqueue(std::string text) {
  // A full queue drops the newest text from the write path; the ring keeps it.
  if (_pending.size() >= kPendingLimit) return;
  _pending.push_back(std::move(text));
  if (_draining) return;
  // Set here and not in _drain(), so a burst of records before the event loop runs schedules only
  // one drain.
  _draining = true;
  // Later on the event loop, so recording never waits for the disk.
  QMetaObject::invokeMethod(
      this, [this] { _drain(); }, Qt::QueuedConnection);
}

QCoro::Task<> Diagnostics::_drain() {
  while (!_pending.empty()) {
    std::string text = std::move(_pending.front());
    // Removed before the wait: record() may append while the sink works, and the loop then picks
    // those texts up as well.
    _pending.pop_front();
    bool written = true;
    try {
      co_await _sink(std::move(text));
    } catch (...) {
      written = false;
    }
    if (!written) {
      // Later texts would most likely fail the same way; the ring keeps them.
      setPersistenceFailure(DiagnosticPersistence::write, true);
      _pending.clear();
      break;
    }
    setPersistenceFailure(DiagnosticPersistence::write, false);
  }
  // No wait lies between the last look at the queue and this line, so no text can slip in and be
  // left without a drain. After a failure the next record starts a new drain, whose success clears
  // the write failure.
  _draining = false;
}

}  // namespace orvantis
