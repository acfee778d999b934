#pragma once
// The servers screen's list: one row per location group and, inside it, one
// row per server, with the selected one marked and the latest measurement of
// each.

#include <QString>
#include <optional>
#include <vector>

#include "app/core/catalogue/server_option.h"
#include "app/core/l10n/texts.h"
#include "app/core/probes/probe_state.h"

namespace orvantis::servers {

// What a server's measurement shows.
struct DelayMark {
  enum class Kind { none, measuring, delay, noAnswer };
  Kind kind = Kind::none;
  double fill = 0;  // of the bar, for a delay: the fastest delay over this one, 0.12–1
  QString text;     // "120 ms", or "no answer"

  bool operator==(const DelayMark&) const = default;
};

struct ServerRow {
  QString id;  // the share-link text, what `select` takes
  QString label;
  bool selected = false;
  DelayMark mark;

  bool operator==(const ServerRow&) const = default;
};

struct GroupRow {
  QString name;
  // The selected server's label when the group holds it, else how many servers it has.
  QString subtitle;
  bool holdsSelected = false;
  // The mark of the group's fastest server; none when no server answered.
  std::optional<DelayMark> fastest;
  std::vector<ServerRow> servers;

  bool operator==(const GroupRow&) const = default;
};

// The group's server with the smallest delay that is a real answer (above
// 0, below 2^30); the first in list order on a tie; none without one.
std::optional<QString> fastestIn(const catalogue::ServerGroup& group, const probes::ProbeState& probes);

std::vector<GroupRow> serverRows(const std::vector<catalogue::ServerGroup>& groups,
                                 const std::optional<QString>& selectedLink, const probes::ProbeState& probes,
                                 const l10n::L& l);

}  // namespace orvantis::servers
