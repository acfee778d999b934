#pragma once
// The person's answer to the telemetry question and its durable record. A
// change is stored in steps (a clean-up marker first, the choice, the queue
// and the network description cleared, then the marker gone and the answer
// marked complete), so a run that ends half-way is found at the next start:
// telemetry stays off and the question is asked again.

#include <QObject>

#include <optional>

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::telemetry {

class TelemetryConsent : public QObject {
  Q_OBJECT

 public:
  explicit TelemetryConsent(PreferencesStore& preferences);

  bool granted() const;
  bool answered() const;
  // Every change takes a new one: work begun under an older one stops.
  int generation() const { return generation_; }
  // True while consent is granted and has not changed since `generation`.
  bool holds(int generation) const;
  // The last change could not be stored; the choice still to store.
  bool saveFailed() const { return saveFailed_; }
  std::optional<bool> pendingChoice() const { return pendingChoice_; }

  // False when a step was refused; telemetry is off until it is stored.
  bool set(bool choice);

 signals:
  void changed();
  // Consent was withdrawn: requests in flight end now.
  void withdrawn();

 private:
  // Restores the failure state a half-stored change left; true when there is one.
  bool pendingCleanup() const;
  bool persist(bool choice);

  PreferencesStore& preferences_;
  // What was read is kept: the answer is read once.
  mutable std::optional<bool> granted_;
  int generation_ = 0;
  mutable bool saveFailed_ = false;
  mutable std::optional<bool> pendingChoice_;
};

}  // namespace orvantis::telemetry
