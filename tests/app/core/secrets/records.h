#pragma once
// Reading the process recorder's ring in tests.

#include <QJsonDocument>
#include <QJsonObject>

#include <string>

#include "app/core/diagnostics/diagnostics.h"

namespace orvantis::testing {

// Whether the ring holds a record of this source, code and stage.
inline bool ringHolds(const char* source, const char* code, const char* stage) {
  for (const std::string& text : Diagnostics::current().events()) {
    const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    if (record.value(QStringLiteral("source")).toString() == QLatin1String(source) &&
        record.value(QStringLiteral("code")).toString() == QLatin1String(code) &&
        record.value(QStringLiteral("stage")).toString() == QLatin1String(stage)) {
      return true;
    }
  }
  return false;
}

}  // namespace orvantis::testing
