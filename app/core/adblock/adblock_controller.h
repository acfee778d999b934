#pragma once
// The person's changes to ad blocking, strictly one after another: each
// starts from what the one before it left, whether that one failed or not.
// A change that leaves ad blocking on loads the filter first, so that a
// broken filter cannot be switched on; then the settings are stored and
// published.

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>

#include "app/core/adblock/adblock_settings.h"
#include "app/core/foundation/serial_chain.h"

namespace orvantis::adblock {

class AdBlockController : public QObject {
  Q_OBJECT

 public:
  // `preferences` outlives the controller. Stored settings that cannot be
  // read start as the defaults (the failure is recorded).
  explicit AdBlockController(PreferencesStore& preferences, QObject* parent = nullptr);

  const AdBlockSettings& settings() const { return settings_; }

  // Each task throws what failed (AdBlockFormatError, AdBlockUnavailable);
  // the published settings then stay as they were.
  QCoro::Task<> setEnabled(bool enabled);
  // The name is normalised at once: an invalid one throws here, before any
  // change is queued.
  QCoro::Task<> addException(const QString& host);
  QCoro::Task<> removeException(const QString& host);
  // Waits for the changes already asked for, then stores the defaults.
  QCoro::Task<> reset();

 signals:
  void changed();

 private:
  QCoro::Task<> change(std::function<void(AdBlockSettings&)> edit);
  QCoro::Task<> apply(std::function<void(AdBlockSettings&)> edit);
  void publish(AdBlockSettings settings);

  PreferencesStore& preferences_;
  AdBlockSettings settings_;
  SerialChain changes_;
};

}  // namespace orvantis::adblock
