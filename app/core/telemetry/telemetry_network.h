#pragma once
// What a report says about the network it was measured on: its kind, its
// IPv6 reach, and the operator the service resolved (kept for 6 hours and
// only for the kind of network it was resolved on).

#include <QString>

#include <optional>

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::telemetry {

struct NetworkDescription {
  QString asn;
  QString org;
  QString country;

  friend bool operator==(const NetworkDescription&, const NetworkDescription&) = default;
};

// The three parts joined by NUL, as stored.
QString encodeNetwork(const NetworkDescription& network);
// None for an empty text, one that does not split into three parts, or an empty ASN.
std::optional<NetworkDescription> decodeNetwork(const QString& text);
// A description taken on `storedKind` fits the network of `currentKind`.
bool networkFits(const QString& storedKind, const QString& currentKind);

// "ethernet", "wifi", "mobile", "bluetooth", "other", "none"; "неизвестно" when it cannot be told.
QString networkKind();
// "global", "link" or "none" over the interfaces that are not a tunnel's.
QString ipv6Reach();

// False when a removal was refused.
bool clearNetworkDescription(PreferencesStore& preferences);

}  // namespace orvantis::telemetry
