/*
 * Tries the given link and, where there is one, its CDN mirror in turn until a text passes the
 * `importable` check. fetch checks the link and chooses the order; tryCandidate sends one request
 * and turns its failures into none, so that the next candidate gets its chance. Both share a
 * fallback window, which tryCandidate updates from the given link's outcome and the next fetch
 * reads to decide whether the mirror goes first.
 */
#include "app/core/account/subscription_download.h"

#include <QUrl>
#include <chrono>
#include <vector>

#include "app/core/account/subscription_links.h"
#include "app/core/api/api_error.h"
#include "app/core/api/orvantis_api.h"
#include "app/core/api/transport_error.h"
#include "app/core/diagnostics/diagnostics.h"
#include "app/core/security_boundaries/served_link.h"

namespace orvantis::account {
namespace {

using std::chrono::milliseconds;

void note(DiagnosticCode code, DiagnosticRoute route, std::exception_ptr error = {}) {
  Diagnostics::current().record(DiagnosticSource::forms, code,
                                {.stage = DiagnosticStage::read,
                                 .error = std::move(error),
                                 .action = DiagnosticAction::subscription,
                                 .route = route});
}

// A failure that says the subscription host could not be reached at all.
bool unreachable(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const api::TransportError& transport) {
    return transport.timedOut() || transport.socketFailure();
  } catch (...) {
    return false;
  }
}

}  // namespace

// The lambda copies the settings out of `setup_`, and the window takes its clock from there.
// Members are initialised in the order of their declaration, so `setup_` must stay declared before
// the other two.
SubscriptionDownload::SubscriptionDownload(Setup setup)
    : setup_(std::move(setup)),
      transport_([settings = setup_.settings] { return settings.tls(); }, milliseconds(8000), milliseconds(12000)),
      window_(setup_.clock) {
  transport_.setBodyLimit(kSubscriptionBodyLimit);
}

QCoro::Task<std::optional<QString>> SubscriptionDownload::fetch(QString url, const CancelToken* cancel) {
  // The service names the link, on whatever host it keeps the profile; a
  // local address would turn the download against this machine's network.
  if (!security::servedLinkAllowed(url, setup_.localServiceHosts)) {
    note(DiagnosticCode::rejected, DiagnosticRoute::unknown);
    co_return std::nullopt;
  }
  // None for a link that is not on the subscription host; the given link is then the only
  // candidate and the window plays no part.
  const std::optional<QString> mirror = subscriptionViaCdn(url, setup_.hosts);
  std::vector<QString> candidates{url};
  if (mirror) {
    const bool cdnFirst = window_.preferCdn() || (setup_.api != nullptr && setup_.api->preferCdnForDownloads());
    candidates = cdnFirst ? std::vector<QString>{*mirror, url} : std::vector<QString>{url, *mirror};
  }
  for (const QString& candidate : candidates) {
    api::throwIfCancelled(cancel);
    auto attempt = tryCandidate(candidate, candidate == url, mirror.has_value(), cancel);
    std::optional<QString> text = co_await std::move(attempt);
    // Checked again after the wait, so a text that arrives after a cancellation is not returned
    // and no further candidate is tried.
    api::throwIfCancelled(cancel);
    if (text) co_return text;
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SubscriptionDownload::tryCandidate(QString candidate, bool isGivenLink, bool hasMirror,
                                                               const CancelToken* cancel) {
  const QUrl url(candidate);
  const DiagnosticRoute route =
      authorityMatches(url, setup_.hosts.cdn) ? DiagnosticRoute::cdn : DiagnosticRoute::direct;
  api::ApiRequest request{.method = "GET", .url = url, .headers = setup_.identity};
  request.headers.prepend({QByteArrayLiteral("User-Agent"), QByteArrayLiteral("orvantis/1.0")});
  std::exception_ptr failure;
  api::ApiExchange exchange;
  try {
    auto sending = transport_.send(std::move(request), cancel);
    exchange = co_await std::move(sending);
  } catch (const api::ApiCancelled&) {
    // Must come before the catch-all: a cancellation taken for a failed candidate would send fetch
    // on to the next one.
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  // For example, a 302 or a 503 becomes a failure here, gives none, and fetch goes on to the next
  // candidate if there is one.
  if (!failure && exchange.status >= 300) {
    // A redirect is refused like an error: the text must come from the link itself.
    failure = std::make_exception_ptr(api::OrvantisApiException(
        api::ApiErrorKind::server, "HTTP " + std::to_string(exchange.status), exchange.status));
  }
  if (failure) {
    // Only a time-out or socket failure of the given link, and only where a mirror exists, makes
    // later downloads prefer the CDN. A failing mirror says nothing about the subscription host.
    if (isGivenLink && hasMirror && unreachable(failure)) window_.directFailed();
    note(DiagnosticCode::degraded, route, failure);
    co_return std::nullopt;
  }
  // Done before the text is judged: a status below 300 already shows that the host can be reached,
  // even if its text is then rejected.
  if (isGivenLink && hasMirror) window_.clear();
  const QString text = QString::fromUtf8(exchange.body);
  if (!setup_.importable(text)) {
    note(DiagnosticCode::rejected, route);
    co_return std::nullopt;
  }
  note(DiagnosticCode::succeeded, route);
  co_return text;
}

}  // namespace orvantis::account
