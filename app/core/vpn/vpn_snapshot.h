#pragma once
// The connection state every screen observes: an immutable value replaced
// as a whole on every change.

#include <QString>

#include <cstdint>
#include <optional>

namespace orvantis::vpn {

enum class VpnState { off, connecting, on };

enum class VpnError {
  noServerSelected,
  coreNotReady,
  permissionDenied,
  serverSilent,
  adBlockUnavailable,
  coreStartFailed,
  connectFailed,
  stopFailed,
};

enum class ConnectionMode { tunnel, proxy };

struct VpnSnapshot {
  VpnState state = VpnState::off;
  std::int64_t upload = 0;
  std::int64_t download = 0;
  std::int64_t duration = 0;
  std::optional<VpnError> error;
  std::optional<QString> errorDetail;
  bool autoSelecting = false;
  bool recovering = false;
  bool trafficStalled = false;
  bool stopPending = false;
  // Tunnel mode was chosen, but this build has none: the connection runs in
  // proxy mode instead.
  bool proxyFallback = false;

  friend bool operator==(const VpnSnapshot&, const VpnSnapshot&) = default;

  static VpnSnapshot idle(std::optional<VpnError> error = std::nullopt,
                          std::optional<QString> detail = std::nullopt) {
    VpnSnapshot s;
    s.error = error;
    s.errorDetail = std::move(detail);
    return s;
  }
  static VpnSnapshot connectingWith(bool autoSelecting = false, bool recovering = false,
                                    bool stopPending = false) {
    VpnSnapshot s;
    s.state = VpnState::connecting;
    s.autoSelecting = autoSelecting;
    s.recovering = recovering;
    s.stopPending = stopPending;
    return s;
  }
};

// "proxy" or "tunnel", as stored in the preferences.
QString connectionModeName(ConnectionMode mode);
ConnectionMode connectionModeFromName(const std::optional<QString>& name);

}  // namespace orvantis::vpn
