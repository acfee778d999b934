/*
 * Turns a connection snapshot into the words and button state of the home screen, without keeping
 * any state. homeTexts runs separate chains of conditions for the headline, the subline and the
 * button label, and in each the first match wins, so the order of the tests sets which condition
 * is reported. The other functions pick the server to name and format the time and the mode.
 */
#include "app/features/home/home_texts.h"

#include "app/core/l10n/byte_counts.h"
#include "app/core/l10n/texts.h"
#include "app/features/home/vpn_error_text.h"

namespace orvantis::home {

using l10n::byteCount;
using l10n::Text;

// Hours, minutes and seconds, each padded to two digits: 3725 gives 01:02:05. Hours don't wrap
// into days, so 360000 gives 100:00:00.
QString connectedTime(std::int64_t seconds) {
  const auto two = [](std::int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  return two(seconds / 3600) + ':' + two(seconds / 60 % 60) + ':' + two(seconds % 60);
}

HomeTexts homeTexts(const vpn::VpnSnapshot& s, bool canCancel, const l10n::L& l) {
  using vpn::VpnError;
  using vpn::VpnState;
  HomeTexts t;
  const bool stopFailed = s.error == VpnError::stopFailed;

  // A failed stop outranks the state in all three chains, because whether the connection has ended
  // is not known then.
  if (stopFailed) {
    t.headline = l.text(Text::disconnectionUnconfirmed);
  } else if (s.stopPending) {
    t.headline = l.text(Text::disconnecting);
  } else if (s.state == VpnState::on) {
    t.headline = s.trafficStalled ? l.text(Text::noDataFlowing) : l.text(Text::connected);
    t.headlineIsError = s.trafficStalled;
  } else if (s.state == VpnState::connecting) {
    // Recovery is tested before automatic selection, so a snapshot with both flags reads as
    // restoring the connection.
    t.headline = s.recovering      ? l.text(Text::restoringConnection)
                 : s.autoSelecting ? l.text(Text::lookingForBestNode)
                                   : l.text(Text::connectingHeadline);
  } else {
    t.headline = l.text(Text::notConnected);
  }

  if (stopFailed) {
    t.subline = l.text(Text::stopNotConfirmed);
  } else if (s.state == VpnState::on && !s.trafficStalled) {
    t.subline = connectedTime(s.duration);
  } else if (s.trafficStalled) {
    t.subline = l.text(Text::trafficStopped);
  } else if (s.stopPending) {
    t.subline = l.text(Text::waitingForStop);
  } else if (s.state == VpnState::connecting) {
    t.subline = s.recovering ? l.text(Text::restoringAccess) : l.text(Text::checkingRoute);
  } else {
    t.subline = l.text(Text::accessStartsHere);
  }

  if (s.state == VpnState::on) {
    t.traffic = QStringLiteral("↑ ") + byteCount(s.upload, l) + QStringLiteral("     ↓ ") + byteCount(s.download, l);
  }
  // The error text is set independently of the headline, so it can stand beside any state.
  if (s.error) t.error = vpnErrorText(*s.error, s.errorDetail, l);
  if (s.proxyFallback) {
    t.notice = l.text(Text::proxyFallbackNotice);
  }

  if (stopFailed) {
    t.buttonLabel = l.text(Text::retryDisconnect);
  } else if (s.stopPending) {
    t.buttonLabel = l.text(Text::disconnecting);
  } else if (s.state == VpnState::connecting) {
    t.buttonLabel = canCancel ? l.text(Text::cancel) : l.text(Text::connectingButton);
  } else if (s.state == VpnState::on) {
    t.buttonLabel = l.text(Text::disconnect);
  } else {
    t.buttonLabel = l.text(Text::connect);
  }
  t.busy = s.state == VpnState::connecting && !stopFailed;
  // Only a connection attempt that can't be cancelled disables the button; in every other case, a
  // pending stop included, it stays enabled.
  t.buttonEnabled = !(s.state == VpnState::connecting && !canCancel);
  // After a failed stop this is false even when the state is off, so the press asks for the
  // disconnect again, as the retry label says.
  t.buttonConnects = !stopFailed && s.state == VpnState::off;
  return t;
}

const links::ShareLinkEntry* shownServer(const vpn::VpnSnapshot& snapshot,
                                         const std::optional<links::ShareLinkEntry>& connected,
                                         const std::optional<links::ShareLinkEntry>& connecting,
                                         const links::ShareLinkEntry* selected) {
  // While on or stopping, a missing connected server gives null rather than falling back to the
  // selection, which may be a different server. The result points into the arguments and is valid
  // only as long as they are.
  if (snapshot.state == vpn::VpnState::on || snapshot.stopPending) return connected ? &*connected : nullptr;
  if (connecting) return &*connecting;
  if (connected) return &*connected;
  return selected;
}

QString modeLabel(vpn::ConnectionMode effective, const l10n::L& l) {
  return l.text(effective == vpn::ConnectionMode::tunnel ? Text::fullTunnel : Text::systemProxy);
}

}  // namespace orvantis::home
