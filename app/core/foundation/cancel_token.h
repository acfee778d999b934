#pragma once
// Lets a caller abandon an operation it started: the caller cancels, the work
// checks isCancelled() at its steps or listens for cancelled(). The caller
// keeps the token alive until the operation has ended.

#include <QObject>

namespace orvantis {

class CancelToken : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  bool isCancelled() const { return cancelled_; }
  // Once; later calls change nothing.
  void cancel();

 signals:
  void cancelled();

 private:
  bool cancelled_ = false;
};

}  // namespace orvantis
