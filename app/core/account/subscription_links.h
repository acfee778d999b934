#pragma once
// What a person may type or paste as a subscription, and the CDN mirror of a
// subscription link.

#include <QString>
#include <QUrl>
#include <optional>

#include "app/core/foundation/service_hosts.h"

namespace orvantis::account {

// A bare code (letters, digits, "_" and "-", at most 128) becomes a link on
// the subscription host; anything else must be a link the subscription URL
// policy accepts (the scheme may be left out). None for anything else.
std::optional<QString> normalizeSubscriptionInput(const QString& text,
                                                  const ServiceHosts& hosts = builtInServiceHosts());

// For a link on the subscription host: the same code under "/sub/" on the
// CDN host. The host is compared as parsed, never as a text prefix.
std::optional<QString> subscriptionViaCdn(const QString& link,
                                          const ServiceHosts& hosts = builtInServiceHosts());

// Whether `url` is on `authority` (host, or host:port), without case.
bool authorityMatches(const QUrl& url, const QString& authority);

}  // namespace orvantis::account
