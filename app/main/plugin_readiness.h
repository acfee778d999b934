#pragma once
// Whether the native plugin was loaded and answered its initialisation, for
// the first window to show.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace orvantis::host {
class PluginHost;
}

class PluginReadiness : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Created by the program's entry")
  Q_PROPERTY(State state READ state NOTIFY changed)
  Q_PROPERTY(QString detail READ detail NOTIFY changed)

 public:
  enum class State { Loading, Ready, Failed };
  Q_ENUM(State)

  explicit PluginReadiness(orvantis::host::PluginHost& host, QObject* parent = nullptr);

  State state() const { return state_; }
  QString detail() const { return detail_; }

  // Asks the loaded plugin to initialise; `loadError` is set when loading failed.
  QCoro::Task<> initialize(QString loadError);

 signals:
  void changed();

 private:
  void publish(State state, QString detail);

  orvantis::host::PluginHost& host_;
  State state_ = State::Loading;
  QString detail_;
};
