#pragma once
// What the home screen says about a connection snapshot, in English or Russian.

#include <QString>

#include <cstdint>

#include "app/core/l10n/texts.h"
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
QString connectedTime(std::int64_t seconds);

}  // namespace orvantis::home
