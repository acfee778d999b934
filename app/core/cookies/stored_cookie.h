#pragma once
// One cookie as the jar keeps it, and its stored text: the cookie's
// Set-Cookie form followed by ";_crt=" and its creation time (milliseconds
// since the epoch), so that a copy keeps the creation time.

#include <QDateTime>
#include <QNetworkCookie>
#include <QString>

#include <optional>

namespace orvantis::cookies {

struct StoredCookie {
  QNetworkCookie cookie;
  QDateTime created;

  QString serialized() const;
  // None when the text is not a stored cookie.
  static std::optional<StoredCookie> parse(const QString& text);
  // The cookie exactly as it reads back from its stored text (expiry to the
  // second), so memory never holds more than storage does.
  static std::optional<StoredCookie> normalized(const QNetworkCookie& cookie, const QDateTime& created);

  bool expired(const QDateTime& now) const;
};

}  // namespace orvantis::cookies
