/*
 * Looks up the selected server in the groups and carries a selection into a new list. The steps of
 * restoreSelection run from the exact link to the mere first server, and its result passes through
 * rememberSelection, so link and path name the same server whenever the link resolves.
 */
#include "app/core/catalogue/server_selection.h"

#include <utility>

#include "app/core/catalogue/path_key.h"
#include "app/core/foundation/text_digest.h"

namespace orvantis::catalogue {

// The pointer leads into `groups` and is valid only while those vectors live unchanged.
const ServerOption* selectedOption(const std::vector<ServerGroup>& groups, const std::optional<QString>& link) {
  if (!link) return nullptr;
  for (const ServerGroup& group : groups) {
    for (const ServerOption& option : group.options()) {
      if (option.id() == *link) return &option;
    }
  }
  return nullptr;
}

Selection rememberSelection(const std::vector<ServerGroup>& groups, Selection selection) {
  if (const ServerOption* option = selectedOption(groups, selection.link)) {
    selection.path = pathKey(groups, *option);
  }
  return selection;
}

namespace {

std::optional<QString> linkWithDigest(const std::vector<ServerGroup>& groups, const std::optional<QString>& digest) {
  if (!digest) return std::nullopt;
  for (const ServerGroup& group : groups) {
    for (const ServerOption& option : group.options()) {
      if (textDigest(option.id()) == *digest) return option.id();
    }
  }
  return std::nullopt;
}

}  // namespace

Selection restoreSelection(const std::vector<links::ShareLinkEntry>& profiles, const std::vector<ServerGroup>& groups,
                           const Selection& remembered) {
  // With no servers at all the result has no link but still this path, by which a later list can
  // be searched.
  Selection next{.link = std::nullopt, .path = remembered.path};
  if (selectedOption(groups, remembered.link)) {
    next.link = remembered.link;
  } else if (std::optional<QString> digested = linkWithDigest(groups, remembered.linkDigest)) {
    next.link = std::move(digested);
  } else if (std::optional<QString> moved = findByPathKey(groups, remembered.path)) {
    next.link = std::move(moved);
  } else if (!profiles.empty()) {
    // First in subscription order, which can differ from the first grouped option, as groups put
    // normal variants first. If it resolves, its path replaces the remembered one.
    next.link = QString::fromStdString(profiles.front().url);
  }
  return rememberSelection(groups, std::move(next));
}

}  // namespace orvantis::catalogue
