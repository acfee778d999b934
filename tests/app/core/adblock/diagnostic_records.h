#pragma once
// Whether the process's recorder got a record since a revision.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/core/diagnostics/diagnostics.h"

namespace orvantis::adblock::testing {

inline bool HasRecord(qint64 sinceRevision, const char* source, const char* code, const char* stage) {
  const std::vector<std::string> ring = Diagnostics::current().events();
  const auto count = static_cast<std::size_t>(Diagnostics::current().revision() - sinceRevision);
  for (std::size_t i = ring.size() - std::min(count, ring.size()); i < ring.size(); ++i) {
    const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(ring[i])).object();
    if (record.value("source") == source && record.value("code") == code && record.value("stage") == stage) {
      return true;
    }
  }
  return false;
}

}  // namespace orvantis::adblock::testing
