/*
 * Serves the server groups to QML as a flat list with one row for each group, whose servers travel
 * inside the row as a list of maps. setRows takes a complete new set and compares it with the held
 * one to choose between a model reset and single row updates. The helpers above the class turn
 * marks and servers into the keyed values QML reads.
 */
#include "app/features/servers/server_group_model.h"

#include <QVariantList>

namespace orvantis::servers {
namespace {

QString kindName(DelayMark::Kind kind) {
  switch (kind) {
    case DelayMark::Kind::measuring:
      return QStringLiteral("measuring");
    case DelayMark::Kind::delay:
      return QStringLiteral("delay");
    case DelayMark::Kind::noAnswer:
      return QStringLiteral("noAnswer");
    case DelayMark::Kind::none:
      break;
  }
  return QStringLiteral("none");
}

// What QML reads of a mark: kind ("none", "measuring", "delay", "noAnswer"), fill, text.
QVariantMap markData(const DelayMark& mark) {
  return {{QStringLiteral("kind"), kindName(mark.kind)},
          {QStringLiteral("fill"), mark.fill},
          {QStringLiteral("text"), mark.text}};
}

QVariantList serversData(const std::vector<ServerRow>& servers) {
  QVariantList list;
  for (const ServerRow& server : servers) {
    list.append(QVariantMap{{QStringLiteral("id"), server.id},
                            {QStringLiteral("label"), server.label},
                            {QStringLiteral("selected"), server.selected},
                            {QStringLiteral("mark"), markData(server.mark)}});
  }
  return list;
}

// Groups are the same when their names match in the same order. The four-iterator form also
// compares lengths, so an added, removed or moved group counts as different.
bool sameGroups(const std::vector<GroupRow>& a, const std::vector<GroupRow>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const GroupRow& x, const GroupRow& y) { return x.name == y.name; });
}

}  // namespace

int ServerGroupModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a row of this list, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ServerGroupModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const GroupRow& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case NameRole:
      return row.name;
    case SubtitleRole:
      return row.subtitle;
    case HoldsSelectedRole:
      return row.holdsSelected;
    case FastestRole:
      // A group without a fastest mark gives an empty map, so QML still receives a map but finds
      // no kind in it.
      return row.fastest ? markData(*row.fastest) : QVariantMap();
    case ServersRole:
      return serversData(row.servers);
    default:
      return {};
  }
}

QHash<int, QByteArray> ServerGroupModel::roleNames() const {
  // These names are what QML delegates use; changing one breaks its bindings there.
  return {{NameRole, "name"},
          {SubtitleRole, "subtitle"},
          {HoldsSelectedRole, "holdsSelected"},
          {FastestRole, "fastest"},
          {ServersRole, "servers"}};
}

void ServerGroupModel::setRows(std::vector<GroupRow> rows) {
  if (!sameGroups(rows, rows_)) {
    // The rows must be replaced between the begin and end calls, so that views drop their old
    // indexes and read the new rows afterwards.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    return;
  }
  // sameGroups has shown both lists to be equally long, so i is valid in rows_ too.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Rows that are equal emit nothing, which spares their delegates a rebuild of the server list.
    if (rows[i] == rows_[i]) continue;
    rows_[i] = std::move(rows[i]);
    const QModelIndex changed = index(static_cast<int>(i));
    // Sent after the row is stored, since views may read it at once. With no roles listed, all of
    // the row's roles count as changed.
    emit dataChanged(changed, changed);
  }
}

}  // namespace orvantis::servers
