/*
 * Turns the server groups and the latest probe results into plain rows for display, keeping
 * nothing between calls. One pass over the stored delays finds the fastest answer, which sets the
 * scale for the delay bars. A walk over the groups then labels and marks each option, notes the
 * selected one and copies the mark of the group's fastest server up to the group row.
 */
#include "app/features/servers/server_rows.h"

#include <algorithm>

#include "app/features/servers/server_option_label.h"

namespace orvantis::servers {
namespace {

using l10n::Text;

// Works as the limit of a real answer and as the starting best in fastestIn, so the first answered
// delay found there always beats it.
constexpr int kNoRealDelay = 1 << 30;
// Keeps a slow server's bar visible: 50 ms against 1000 ms would fill 0.05 and is raised to 0.12.
constexpr double kShortestBar = 0.12;

bool answered(int delay) { return delay > 0 && delay < kNoRealDelay; }

// The smallest real delay among every server measured; the full bar.
std::optional<int> fastestOverall(const probes::ProbeState& probes) {
  // Looks at all stored delays, not only those of the groups being shown, so the reference may
  // belong to a link without a row.
  std::optional<int> fastest;
  for (const auto& [link, delay] : probes.delays) {
    if (answered(delay) && (!fastest || delay < *fastest)) fastest = delay;
  }
  return fastest;
}

DelayMark markOf(std::optional<int> delay, std::optional<int> fastest, bool running, const l10n::L& l) {
  if (!delay) return {.kind = running ? DelayMark::Kind::measuring : DelayMark::Kind::none};
  if (*delay <= 0) return {.kind = DelayMark::Kind::noAnswer, .text = l.text(Text::noAnswer)};
  // The casts avoid integer division, which would give 0 for every server slower than the fastest.
  // With a fastest of 40 ms, a server at 160 ms fills 0.25 of the bar.
  const double fill = fastest ? double(*fastest) / double(*delay) : 1.0;
  return {.kind = DelayMark::Kind::delay,
          .fill = std::clamp(fill, kShortestBar, 1.0),
          .text = l.text(Text::milliseconds).arg(*delay)};
}

}  // namespace

std::optional<QString> fastestIn(const catalogue::ServerGroup& group, const probes::ProbeState& probes) {
  std::optional<QString> fastest;
  int best = kNoRealDelay;
  for (const catalogue::ServerOption& option : group.options()) {
    const std::optional<int> delay = probes.delayOf(option.id());
    if (delay && answered(*delay) && *delay < best) {
      best = *delay;
      fastest = option.id();
    }
  }
  return fastest;
}

std::vector<GroupRow> serverRows(const std::vector<catalogue::ServerGroup>& groups,
                                 const std::optional<QString>& selectedLink, const probes::ProbeState& probes,
                                 const l10n::L& l) {
  const std::optional<int> fastest = fastestOverall(probes);
  std::vector<GroupRow> rows;
  for (const catalogue::ServerGroup& group : groups) {
    GroupRow row{.name = group.name()};
    const std::optional<QString> groupFastest = fastestIn(group, probes);
    for (const catalogue::ServerOption& option : group.options()) {
      const bool selected = selectedLink && option.id() == *selectedLink;
      const QString label = serverOptionLabel(option, l);
      const DelayMark mark = markOf(probes.delayOf(option.id()), fastest, probes.running, l);
      row.servers.push_back({option.id(), label, selected, mark});
      if (selected) {
        row.holdsSelected = true;
        row.subtitle = label;
      }
      // An empty optional never equals an id, so a group without an answer leaves row.fastest
      // unset.
      if (groupFastest == option.id()) row.fastest = mark;
    }
    // Has to wait for the end of the inner loop, since only then is it known whether the group
    // holds the selected server.
    if (!row.holdsSelected) {
      row.subtitle = l.counted(l10n::Counted::entries, static_cast<std::int64_t>(group.options().size()));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace orvantis::servers
