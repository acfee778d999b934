#pragma once
// Holds the first screen back until the start-up work has finished: shows
// the loading screen meanwhile, and a failure text when the start-up failed.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>

class BootstrapGate : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Created by the program's entry")
  Q_PROPERTY(State state READ state NOTIFY changed)
  Q_PROPERTY(QString failureText READ failureText CONSTANT)

 public:
  enum class State { Loading, Ready, Failed };
  Q_ENUM(State)

  BootstrapGate(bool russian, QObject* parent = nullptr) : QObject(parent), russian_(russian) {}

  State state() const { return state_; }
  QString failureText() const;

  // Runs the start-up work; the gate opens when it ends, or fails when it throws.
  QCoro::Task<> run(std::function<QCoro::Task<>()> bootstrap);

 signals:
  void changed();

 private:
  bool russian_;
  State state_ = State::Loading;
};
