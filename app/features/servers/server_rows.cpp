#include "app/features/servers/server_rows.h"

#include "app/core/l10n/texts.h"
#include "app/features/servers/server_option_label.h"

namespace orvantis::servers {

std::vector<GroupRow> serverRows(const std::vector<catalogue::ServerGroup>& groups,
                                 const std::optional<QString>& selectedLink, const l10n::L& l) {
  std::vector<GroupRow> rows;
  for (const catalogue::ServerGroup& group : groups) {
    GroupRow row{.name = group.name()};
    for (const catalogue::ServerOption& option : group.options()) {
      const bool selected = selectedLink && option.id() == *selectedLink;
      const QString label = serverOptionLabel(option, l);
      row.servers.push_back({option.id(), label, selected});
      if (selected) {
        row.holdsSelected = true;
        row.subtitle = label;
      }
    }
    if (!row.holdsSelected) {
      row.subtitle = l.counted(l10n::Counted::entries, static_cast<std::int64_t>(group.options().size()));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace orvantis::servers
