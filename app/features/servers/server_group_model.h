#pragma once
// The servers screen's groups as a list model. A change that keeps the same
// groups (a new measurement, another selection, a language switch) updates
// the rows in place, so an opened group card stays open; only a different
// set of groups resets the list.

#include <QAbstractListModel>

#include <vector>

#include "app/features/servers/server_rows.h"

namespace orvantis::servers {

class ServerGroupModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    NameRole = Qt::UserRole + 1,
    SubtitleRole,
    HoldsSelectedRole,
    // The fastest server's mark (kind, fill, text); empty without one.
    FastestRole,
    // Each: id, label, selected, mark.
    ServersRole,
  };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void setRows(std::vector<GroupRow> rows);

 private:
  std::vector<GroupRow> rows_;
};

}  // namespace orvantis::servers
