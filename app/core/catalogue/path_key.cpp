/*
 * Turns an option into a key that outlives its link, and such a key back into the id of an option
 * in the given groups. Both directions rely on groupKeys, so a key is found again while the
 * group's name, the report names and the order of options sharing one stay the same. Nothing is
 * cached: the keys are built anew from the groups on each call.
 */
#include "app/core/catalogue/path_key.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace orvantis::catalogue {
namespace {

QString joinKey(const QString& node, const QString& reportName) { return node + QChar(u'\0') + reportName; }

// The keys of a group's options, in option order.
std::vector<QString> groupKeys(const ServerGroup& group) {
  std::vector<QString> keys;
  keys.reserve(group.options().size());
  QHash<QString, int> seen;
  for (const ServerOption& option : group.options()) {
    QString key = joinKey(group.name(), option.reportName());
    const int ordinal = ++seen[key];
    // Counted under the bare key, before the suffix is added: three options reported as "VLESS" in
    // one group get the bare key, then it with 2, then with 3.
    if (ordinal > 1) key += QChar(u'\0') + QString::number(ordinal);
    keys.push_back(std::move(key));
  }
  return keys;
}

QString fallbackName(const ServerOption& option) {
  const links::ShareLinkEntry& entry = option.link();
  return QString::fromStdString(entry.remark.empty() ? entry.address : entry.remark);
}

}  // namespace

QString nodeName(const std::vector<ServerGroup>& groups, const ServerOption& option) {
  for (const ServerGroup& group : groups) {
    if (group.contains(option.id())) return group.name();
  }
  return fallbackName(option);
}

QString pathKey(const std::vector<ServerGroup>& groups, const ServerOption& option) {
  for (const ServerGroup& group : groups) {
    const auto& options = group.options();
    const auto at = std::find_if(options.begin(), options.end(),
                                 [&](const ServerOption& candidate) { return candidate.id() == option.id(); });
    // The ordinal depends on the options before this one, so the whole group's keys are built and
    // the one at the same position is taken.
    if (at != options.end()) return groupKeys(group)[static_cast<std::size_t>(at - options.begin())];
  }
  // No ordinal here: two ungrouped options with equal names share a key.
  return joinKey(fallbackName(option), option.reportName());
}

std::optional<QString> findByPathKey(const std::vector<ServerGroup>& groups, const std::optional<QString>& key) {
  if (!key || key->isEmpty()) return std::nullopt;
  for (const ServerGroup& group : groups) {
    const std::vector<QString> keys = groupKeys(group);
    const auto match = std::find(keys.begin(), keys.end(), *key);
    if (match != keys.end()) return group.options()[static_cast<std::size_t>(match - keys.begin())].id();
  }
  return std::nullopt;
}

}  // namespace orvantis::catalogue
