#pragma once
// Lets a caller abandon an operation: a request in flight is aborted and the
// operation fails with ApiCancelled.

#include <QCoroTask>
#include <QObject>

namespace orvantis::api {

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

// Throws ApiCancelled when `token` is given and cancelled.
void throwIfCancelled(const CancelToken* token);

// Waits for `task` until it ends or `token` is cancelled, whichever comes
// first; then throws ApiCancelled when cancelled, else hands on the task's
// error. A cancelled waiter leaves the task running for its other waiters.
QCoro::Task<> awaitUnlessCancelled(QCoro::Task<> task, const CancelToken* token);

}  // namespace orvantis::api
