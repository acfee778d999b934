#pragma once
// The service's own health as its public status document says it: an
// overall state and one entry per component, up or down and for how long.

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace orvantis::service_status {

enum class Overall { unknown, allGood, partial, outage };

struct Component {
  QString name;
  std::optional<QString> englishName;  // the name for an English interface; never empty
  bool up = false;
  qint64 seconds = 0;  // in the present state

  friend bool operator==(const Component&, const Component&) = default;
};

struct ServiceStatus {
  Overall overall = Overall::unknown;
  std::vector<Component> components;
  QDateTime fetchedAt;

  std::vector<Component> down() const;

  // None for a body that is not a JSON object. Components without a text
  // key, name or state are skipped; with none valid, the status is unknown
  // with an empty list (still a status).
  static std::optional<ServiceStatus> parse(const QByteArray& body);
};

}  // namespace orvantis::service_status
