/*
 * Sends measurement reports and keeps two fetched answers in the preferences: the network operator
 * and the remote stability map. A report goes from deliver() to deliverPayload(), which tries the
 * direct and the CDN route in turn; what stays undelivered is queued, and a full delivery goes on
 * to the queue. Reporting work takes the consent generation before its first wait and checks it
 * again afterwards, so work begun under an older answer stops.
 */
#include "app/core/telemetry/telemetry_service.h"

#include <stdexcept>

#include "app/core/api/api_error.h"
#include "app/core/api/api_urls.h"
#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/cancel_token.h"
#include "app/core/foundation/preferences_store.h"
#include "app/core/probes/stability.h"
#include "app/core/telemetry/telemetry_keys.h"
#include "app/core/telemetry/telemetry_queue.h"
#include "app/core/telemetry/telemetry_report.h"

namespace orvantis::telemetry {

using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

constexpr auto kTimeout = 10s;
constexpr qint64 kNetworkFresh = 21'600'000;      // 6 hours
constexpr qint64 kStabilityFresh = 86'400'000;    // 24 hours
constexpr qint64 kStabilityBackOffSeconds = 900;  // after a failed fetch

void record(DiagnosticCode code, std::exception_ptr error = {}) {
  Diagnostics::current().record(DiagnosticSource::telemetry, code,
                                {.stage = DiagnosticStage::request, .error = std::move(error)});
}

bool success(const api::ApiExchange& exchange) { return exchange.status >= 200 && exchange.status < 300; }

}  // namespace

// Consent went or changed while a report was on its way: drop it.
class TelemetryService::Withdrawn : public std::runtime_error {
 public:
  Withdrawn() : std::runtime_error("telemetry consent withdrawn") {}
};

// transport_ reads setup_, since the parameter has been moved from by then; setup_ therefore has
// to be declared before transport_.
TelemetryService::TelemetryService(PreferencesStore& preferences, TelemetrySetup setup)
    : consent_(preferences),
      preferences_(preferences),
      setup_(std::move(setup)),
      transport_(setup_.tls, kTimeout, kTimeout) {
  connect(&consent_, &TelemetryConsent::withdrawn, this, [this] {
    // Reaches the requests registered by reportingRequest(), where a cancelled one ends as
    // Withdrawn and not as a transport error.
    for (CancelToken* request : activeRequests_) request->cancel();
  });
}

TelemetryService::~TelemetryService() { work_.end(); }

void TelemetryService::send(std::vector<probes::Measurement> measurements) {
  // The coroutine reads its captures from the lambda object, not from its own frame, so launch()
  // has to keep that object until the coroutine ends. gone() is asked before a member is touched.
  work_.launch([this, measurements = std::move(measurements)](vpn::DetachedWork::Gone gone) -> QCoro::Task<> {
    if (!gone()) co_await deliver(measurements);
  });
}

void TelemetryService::refreshNetwork() {
  work_.launch([this](vpn::DetachedWork::Gone gone) -> QCoro::Task<> {
    if (!gone()) co_await updateNetwork();
  });
}

QCoro::Task<> TelemetryService::deliver(std::vector<probes::Measurement> measurements) {
  if (measurements.empty() || !consent_.granted()) co_return;
  // Taken before the first wait: a later change makes holds() false even if consent is granted
  // again.
  const int generation = consent_.generation();
  const QString storedKind = preferences_.getString(kNetworkKindKey).value_or(QString());
  ReportFacts facts{.os = systemName(),
                    .appVersion = setup_.appVersion.isEmpty() ? QStringLiteral("неизвестно") : setup_.appVersion,
                    .networkType = networkKind(),
                    .ipv6 = ipv6Reach(),
                    .at = setup_.now()};
  // An operator resolved on wifi is left out of a report measured on ethernet.
  if (networkFits(storedKind, facts.networkType)) {
    facts.network = decodeNetwork(preferences_.getString(kNetworkKey).value_or(QString()));
  }
  // Arguments of awaited calls are named first: gcc 12 destroys a temporary one twice.
  ordered_json payload = reportPayload(facts, measurements);
  const Delivery delivery = co_await deliverPayload(std::move(payload), generation);
  if (delivery.abandoned) co_return;
  if (!delivery.remaining) {
    co_await deliverQueued();
    co_return;
  }
  // A change of consent clears the queue; adding this report now would bring back data from before
  // the change.
  if (!consent_.holds(generation)) co_return;
  try {
    enqueue(preferences_, *delivery.remaining);
  } catch (...) {
    Diagnostics::current().record(DiagnosticSource::telemetry, DiagnosticCode::failed,
                                  {.stage = DiagnosticStage::write, .error = std::current_exception()});
  }
}

QCoro::Task<TelemetryService::Delivery> TelemetryService::deliverPayload(ordered_json payload, int generation) {
  if (!consent_.holds(generation)) co_return Delivery{.abandoned = true};
  record(DiagnosticCode::started);
  const bool cdnFirst = lastRouteCdn_;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The route that last delivered a whole report goes first: with lastRouteCdn_ false, attempt 0
    // is direct and attempt 1 the CDN; with true, the reverse.
    const bool viaCdn = (attempt == 0) == cdnFirst;
    const bool last = attempt == 1;
    try {
      QCoro::Task<std::optional<ordered_json>> route =
          viaCdn ? sendViaCdn(payload, generation) : sendDirect(payload, generation);
      std::optional<ordered_json> remaining = co_await std::move(route);
      if (!remaining) {
        lastRouteCdn_ = viaCdn;
        record(DiagnosticCode::succeeded);
        co_return Delivery{};
      }
      // Some measurements have arrived, so the other route is not tried and the caller gets the
      // rest.
      record(DiagnosticCode::failed, std::make_exception_ptr(std::runtime_error("partial telemetry delivery")));
      co_return Delivery{.remaining = std::move(remaining)};
    } catch (const Withdrawn&) {
      record(DiagnosticCode::stopped);
      co_return Delivery{.abandoned = true};
    } catch (...) {
      // Changed consent ends the delivery without the second route and without handing the payload
      // back for the queue.
      if (!consent_.holds(generation)) co_return Delivery{.abandoned = true};
      if (last) record(DiagnosticCode::failed, std::current_exception());
    }
  }
  co_return Delivery{.remaining = std::move(payload)};
}

QCoro::Task<std::optional<ordered_json>> TelemetryService::sendDirect(const ordered_json& payload, int generation) {
  api::ApiRequest request{.method = "POST",
                          .url = api::urlOf(setup_.primaryBase, QStringLiteral("/telemetry")),
                          .body = QByteArray::fromStdString(payload.dump()),
                          .contentType = "application/json"};
  const api::ApiExchange answer = co_await reportingRequest(std::move(request), generation);
  if (!success(answer)) throw std::runtime_error("telemetry report refused: HTTP " + std::to_string(answer.status));
  co_return std::nullopt;
}

// payload is a reference read again after each wait, so the caller has to keep it alive;
// deliverPayload() holds it in its own frame.
QCoro::Task<std::optional<ordered_json>> TelemetryService::sendViaCdn(const ordered_json& payload, int generation) {
  const ordered_json& results = payload.at("results");
  for (std::size_t index = 0; index < results.size(); ++index) {
    QUrl url = api::urlOf(setup_.cdnBase, QStringLiteral("/t"));
    url.setQuery(cdnQuery(payload, results[index]));
    try {
      api::ApiRequest request{.method = "GET", .url = url};
      const api::ApiExchange answer = co_await reportingRequest(std::move(request), generation);
      if (!success(answer))
        throw std::runtime_error("telemetry measurement refused: HTTP " + std::to_string(answer.status));
    } catch (const Withdrawn&) {
      throw;
    } catch (...) {
      // Nothing has been delivered yet, so the error goes up and deliverPayload() can try the
      // other route. Later failures return the rest instead: with three results and a failure at
      // index 1, it holds indexes 1 and 2.
      if (index == 0) throw;
      ordered_json rest = payload;
      rest["results"] = ordered_json(results.begin() + static_cast<std::ptrdiff_t>(index), results.end());
      co_return rest;
    }
  }
  co_return std::nullopt;
}

QCoro::Task<api::ApiExchange> TelemetryService::reportingRequest(api::ApiRequest request, int generation) {
  if (!consent_.holds(generation)) throw Withdrawn();
  auto token = std::make_unique<CancelToken>();
  // The set holds a bare pointer, which has to be erased before the token is destroyed; that is
  // why an exception is kept in failure below and not left to escape.
  activeRequests_.insert(token.get());
  std::exception_ptr failure;
  api::ApiExchange answer;
  try {
    answer = co_await transport_.send(std::move(request), token.get());
  } catch (...) {
    failure = std::current_exception();
  }
  activeRequests_.erase(token.get());
  // Checked before the failure: an error from a cancelled request has to count as withdrawn, not
  // as a reason to try the other route. A good answer is dropped too once consent has changed.
  if (token->isCancelled() || !consent_.holds(generation)) throw Withdrawn();
  if (failure) std::rethrow_exception(failure);
  co_return answer;
}

void TelemetryService::flush() {
  work_.launch([this](vpn::DetachedWork::Gone gone) -> QCoro::Task<> {
    if (!gone()) co_await deliverQueued();
  });
}

QCoro::Task<> TelemetryService::deliverQueued() {
  co_await flushing_.run([this] { return flushQueue(); });
}

QCoro::Task<> TelemetryService::flushQueue() {
  if (!consent_.granted()) co_return;
  const int generation = consent_.generation();
  while (consent_.holds(generation)) {
    std::optional<QueuedReport> next;
    try {
      next = nextQueued(preferences_);
    } catch (...) {
      co_return;
    }
    if (!next) co_return;
    ordered_json payload = next->payload;
    // The copy is marked; next->payload stays as stored for the size comparison below.
    markDeferred(payload, setup_.now());
    const Delivery delivery = co_await deliverPayload(std::move(payload), generation);
    if (delivery.abandoned || !consent_.holds(generation)) co_return;
    const bool whole = !delivery.remaining;
    // Three results stored and one remaining is partial; three remaining means no progress, and
    // the entry stays for a later flush.
    const bool partial =
        delivery.remaining && delivery.remaining->at("results").size() < next->payload.at("results").size();
    if (!whole && !partial) co_return;
    try {
      // A remainder keeps its deferred mark and age, which markDeferred() renews at the next send.
      // If the store refuses, the loop has to end, or nextQueued() would return the same report to
      // be sent again.
      replaceQueued(preferences_, next->stored, whole ? std::nullopt : delivery.remaining);
    } catch (...) {
      co_return;
    }
    if (partial) co_return;
  }
}

// A direct answer outside 2xx leads to the CDN just as an exception does, and the caller sees the
// CDN's error alone. path is a reference used after the first wait, so callers keep it in a named
// variable.
QCoro::Task<api::ApiExchange> TelemetryService::fetch(const QString& path) {
  try {
    api::ApiRequest request{.method = "GET", .url = api::urlOf(setup_.primaryBase, path)};
    // Without a token a withdrawal does not cancel the fetch; updateNetwork() checks the
    // generation afterwards instead.
    const api::ApiExchange direct = co_await transport_.send(std::move(request), nullptr);
    if (success(direct)) co_return direct;
  } catch (...) {
  }
  api::ApiRequest request{.method = "GET", .url = api::urlOf(setup_.cdnBase, path)};
  const api::ApiExchange cdn = co_await transport_.send(std::move(request), nullptr);
  if (!success(cdn)) throw std::runtime_error("HTTP " + std::to_string(cdn.status));
  co_return cdn;
}

QCoro::Task<> TelemetryService::updateNetwork() {
  if (!consent_.granted()) co_return;
  const int generation = consent_.generation();
  const QString kind = networkKind();
  const qint64 now = setup_.now().toMSecsSinceEpoch();
  // A missing time reads as 0, which makes the age far more than 6 hours and forces a fetch, as
  // does a changed kind.
  const bool fresh = decodeNetwork(preferences_.getString(kNetworkKey).value_or(QString())) &&
                     networkFits(preferences_.getString(kNetworkKindKey).value_or(QString()), kind) &&
                     now - preferences_.getInt(kNetworkAtKey).value_or(0) < kNetworkFresh;
  if (fresh) co_return;
  try {
    const QString path = QStringLiteral("/net-info");
    const api::ApiExchange answer = co_await fetch(path);
    if (!consent_.holds(generation)) co_return;
    const ordered_json info = ordered_json::parse(answer.body.toStdString(), nullptr, false);
    const auto asn = info.is_object() ? info.find("asn") : info.end();
    // Broken JSON arrives here as a discarded value, not as an exception, and fails the object
    // test.
    if (!info.is_object() || asn == info.end() || asn->is_null()) throw std::runtime_error("net-info without asn");
    auto textOf = [&](const char* key) {
      const auto found = info.find(key);
      if (found == info.end() || found->is_null()) return QString();
      return QString::fromStdString(found->is_string() ? found->get<std::string>() : found->dump());
    };
    const NetworkDescription network{
        asn->is_string() ? QString::fromStdString(asn->get<std::string>()) : QString::fromStdString(asn->dump()),
        textOf("org"), textOf("country")};
    // now was read before the fetch, so the 6 hours count from the request and not from the
    // answer.
    const bool stored = preferences_.setString(kNetworkKey, encodeNetwork(network)) &&
                        preferences_.setInt(kNetworkAtKey, now) && preferences_.setString(kNetworkKindKey, kind);
    if (!stored) throw std::runtime_error("telemetry network cache write rejected");
  } catch (...) {
    record(DiagnosticCode::failed, std::current_exception());
  }
  if (!consent_.holds(generation)) clearNetworkDescription(preferences_);
}

// Returns the stored map at once, even one older than 24 hours, and leaves a background fetch to
// renew it for a later call.
probes::StabilityMap TelemetryService::remoteStability() {
  const QString stored = preferences_.getString(kStabilityKey).value_or(QString());
  const qint64 age = setup_.now().toMSecsSinceEpoch() - preferences_.getInt(kStabilityAtKey).value_or(0);
  // An invalid time means that no failure is on record, so nothing holds the fetch back.
  const bool backingOff =
      stabilityFailedAt_.isValid() && stabilityFailedAt_.secsTo(setup_.now()) < kStabilityBackOffSeconds;
  if ((stored.isEmpty() || age >= kStabilityFresh) && !backingOff && !stabilityFetch_.running()) {
    work_.launch([this](vpn::DetachedWork::Gone gone) -> QCoro::Task<> {
      if (!gone()) co_await updateStability();
    });
  }
  return probes::parseRemoteStability(stored.toStdString());
}

QCoro::Task<> TelemetryService::updateStability() {
  co_await stabilityFetch_.run([this]() -> QCoro::Task<> {
    try {
      const QString path = QStringLiteral("/telemetry/stability");
      const api::ApiExchange answer = co_await fetch(path);
      const std::string text = answer.body.toStdString();
      // An answer that parses to nothing leaves the stored map as it was. The raw text is stored,
      // and remoteStability() parses it again.
      if (!probes::parseRemoteStability(text).empty()) {
        preferences_.setString(kStabilityKey, QString::fromStdString(text));
        preferences_.setInt(kStabilityAtKey, setup_.now().toMSecsSinceEpoch());
      }
      stabilityFailedAt_ = QDateTime();
    } catch (...) {
      // One failure waits 15 minutes: a service that is down is not asked at every choice.
      stabilityFailedAt_ = setup_.now();
      Diagnostics::current().record(DiagnosticSource::telemetry, DiagnosticCode::failed,
                                    {.stage = DiagnosticStage::read, .error = std::current_exception()});
    }
  });
}

}  // namespace orvantis::telemetry
