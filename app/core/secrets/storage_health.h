#pragma once
// Whether protected storage is degraded: true while at least one key's last
// protected operation failed. Every change is also a diagnostic record.

#include <QObject>
#include <QSet>
#include <QString>

#include <exception>
#include <source_location>

#include "app/core/diagnostics/diagnostic_enums.h"

namespace orvantis::secrets {

class StorageHealth : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool degraded READ degraded NOTIFY degradedChanged)
  Q_PROPERTY(bool unavailable READ unavailable NOTIFY unavailableChanged)

 public:
  explicit StorageHealth(QObject* parent = nullptr) : QObject(parent) {}

  bool degraded() const { return !failing_.isEmpty(); }
  // True while the system has no protected store at all: secrets (the
  // session among them) live in memory and are forgotten at exit.
  bool unavailable() const { return unavailable_; }
  // Protected keys, and "startup" or "session-rollback".
  const QSet<QString>& failingKeys() const { return failing_; }

  // The key's protected operation failed at `stage`; recorded as a warning.
  void failure(const QString& key, DiagnosticStage stage, std::exception_ptr error = {},
               std::source_location where = std::source_location::current());
  // The key's protected operation succeeded; recorded only when it was failing.
  void recovered(const QString& key);
  // What the last protected read found: no store at all, or a store.
  void setUnavailable(bool unavailable);

 signals:
  void degradedChanged(bool degraded);
  void unavailableChanged(bool unavailable);

 private:
  QSet<QString> failing_;
  bool unavailable_ = false;
};

// The process's instance, shown by the settings and diagnostics screens.
StorageHealth& storageHealth();

}  // namespace orvantis::secrets
