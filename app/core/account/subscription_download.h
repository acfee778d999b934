#pragma once
// Downloads a subscription text from the link the service gave, as given
// (never a local address), or from its CDN mirror when the subscription host
// cannot be reached: a separate HTTPS client (8 s to connect, 12 s to
// answer), the device identity headers, no redirects, at most 16 MiB. A text
// counts only when it gives servers.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "app/core/account/device_identity.h"
#include "app/core/api/api_settings.h"
#include "app/core/api/api_transport.h"
#include "app/core/api/cancellation.h"
#include "app/core/api/cdn_fallback_window.h"
#include "app/core/foundation/service_hosts.h"

namespace orvantis::api {
class OrvantisApi;
}

namespace orvantis::account {

inline constexpr qint64 kSubscriptionBodyLimit = 16 * 1024 * 1024;

class SubscriptionDownload {
 public:
  struct Setup {
    api::ApiSettings settings;  // trust; the time-outs of downloads are fixed
    ServiceHosts hosts;
    // Host names a link may name although local (security::localServiceHosts).
    QStringList localServiceHosts;
    HeaderList identity;
    // Whether a text would give servers.
    std::function<bool(const QString&)> importable;
    // The API client: a failure of the primary host within its last minute
    // sends downloads to the mirror first too. Its staying on the CDN route
    // afterwards says nothing about the subscription host.
    const api::OrvantisApi* api = nullptr;
    api::CdnFallbackWindow::Clock clock{};
  };

  explicit SubscriptionDownload(Setup setup);

  // The first importable text of the link's candidates; none when every
  // candidate failed or gave nothing usable. Throws ApiCancelled only.
  QCoro::Task<std::optional<QString>> fetch(QString url, const CancelToken* cancel);

  bool importable(const QString& text) const { return setup_.importable(text); }
  const api::CdnFallbackWindow& window() const { return window_; }

 private:
  // One candidate: the text when importable; none otherwise.
  QCoro::Task<std::optional<QString>> tryCandidate(QString candidate, bool isGivenLink, bool hasMirror,
                                           const CancelToken* cancel);

  Setup setup_;
  api::ApiTransport transport_;
  api::CdnFallbackWindow window_;
};

}  // namespace orvantis::account
