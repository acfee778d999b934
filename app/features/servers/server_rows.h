#pragma once
// The servers screen's list: one row per location group and, inside it, one
// row per server, with the selected one marked.

#include <QString>
#include <optional>
#include <vector>

#include "app/core/catalogue/server_option.h"
#include "app/core/l10n/texts.h"

namespace orvantis::servers {

struct ServerRow {
  QString id;  // the share-link text, what `select` takes
  QString label;
  bool selected = false;
};

struct GroupRow {
  QString name;
  // The selected server's label when the group holds it, else how many servers it has.
  QString subtitle;
  bool holdsSelected = false;
  std::vector<ServerRow> servers;
};

std::vector<GroupRow> serverRows(const std::vector<catalogue::ServerGroup>& groups,
                                 const std::optional<QString>& selectedLink, const l10n::L& l);

}  // namespace orvantis::servers
