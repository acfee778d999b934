#pragma once
// Holds the first screen back until the start-up work has finished: shows
// the loading screen meanwhile, and a failure screen when the start-up failed.

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <QCoroTask>

#include <functional>

class BootstrapGate : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Created by the program's entry")
  Q_PROPERTY(State state READ state NOTIFY changed)

 public:
  enum class State { Loading, Ready, Failed };
  Q_ENUM(State)

  explicit BootstrapGate(QObject* parent = nullptr) : QObject(parent) {}

  State state() const { return state_; }

  // Runs the start-up work; the gate opens when it ends, or fails when it throws.
  QCoro::Task<> run(std::function<QCoro::Task<>()> bootstrap);

 signals:
  void changed();

 private:
  State state_ = State::Loading;
};
