#pragma once
// Subscription, update and message links are trusted only on the service's
// own hosts and only in a strict form: https, the configured authority
// exactly as configured (no port unless the build's host carries one, and
// then only that one), no user information; no query and no fragment but in
// a message's link.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "app/core/foundation/service_hosts.h"

namespace orvantis::security {

class UrlPolicy {
 public:
  UrlPolicy() = delete;

  // On the subscription host any path but "/" (no "//" start, no backslash, no
  // "." or ".." segment); on the CDN host only under "/sub/".
  static bool subscription(const QString& text, const ServiceHosts& hosts = builtInServiceHosts());

  // On the site or the CDN host: "/updates.json" or an installer under "/dl/".
  static bool update(const QString& text, const ServiceHosts& hosts = builtInServiceHosts());

  // A service message's button: any page on the site or the CDN host, opened
  // in the browser, so a query or a fragment may come along.
  static bool messageAction(const QString& text, const ServiceHosts& hosts = builtInServiceHosts());

 private:
  struct Checked {
    QUrl url;
    QString authority;  // lower-cased, one of those asked for
  };
  enum class Extras { refused, allowed };
  // The common checks; the parsed URL when they pass on one of `authorities`.
  // `extras`: whether a query and a fragment may be there.
  static std::optional<Checked> checkedHttps(const QString& text, const QStringList& authorities,
                                             Extras extras = Extras::refused);
  // Whether `path` names an installer download.
  static bool isInstallerPath(const QString& path);
};

}  // namespace orvantis::security
