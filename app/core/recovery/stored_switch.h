#pragma once
// A person's on/off setting kept in the preferences: read once when made,
// published on every change and then stored.

#include <QObject>
#include <QString>

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::recovery {

class StoredSwitch : public QObject {
  Q_OBJECT

 public:
  // Off until the stored value says otherwise; an absent value is off.
  StoredSwitch(PreferencesStore& preferences, QString key);

  bool on() const { return on_; }
  // Publishes the new value, then stores it; a failed write is recorded and
  // the value holds for the run.
  void set(bool on);

 signals:
  void changed(bool on);

 private:
  PreferencesStore& preferences_;
  QString key_;
  bool on_ = false;
};

}  // namespace orvantis::recovery
