#pragma once
// What the home screen says about a connection snapshot, in English or Russian.

#include <QString>

#include <cstdint>
#include <optional>

#include "app/core/l10n/texts.h"
#include "app/core/share_links/share_link_entry.h"
#include "app/core/vpn/vpn_snapshot.h"

namespace orvantis::home {

struct HomeTexts {
  QString headline;
  bool headlineIsError = false;
  QString subline;
  QString traffic;  // empty unless the connection is on
  QString error;    // empty without an error
  QString notice;   // a fact about the connection worth knowing; empty: none
  QString buttonLabel;
  bool buttonEnabled = true;
  bool buttonConnects = true;  // false: the press disconnects
  bool busy = false;           // a spinner instead of the power mark
};

HomeTexts homeTexts(const vpn::VpnSnapshot& snapshot, bool canCancel, const l10n::L& l);

// The server the home screen's server row names: the verified session's
// while connected or stopping, else the one being started, else the last
// verified one, else the selected one; none without any.
const links::ShareLinkEntry* shownServer(const vpn::VpnSnapshot& snapshot,
                                         const std::optional<links::ShareLinkEntry>& connected,
                                         const std::optional<links::ShareLinkEntry>& connecting,
                                         const links::ShareLinkEntry* selected);

// The mode chip: "Full tunnel" or "System proxy".
QString modeLabel(vpn::ConnectionMode effective, const l10n::L& l);
QString connectedTime(std::int64_t seconds);

}  // namespace orvantis::home
