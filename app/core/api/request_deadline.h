#pragma once
// The time-outs of one reply: connecting and sending must end within the
// connect time-out, then each wait for more of the answer within the
// receive time-out. When one runs out the reply is aborted.

#include <QNetworkReply>
#include <QObject>
#include <QTimer>
#include <chrono>

namespace orvantis::api {

class RequestDeadline : public QObject {
 public:
  // Lives as the reply's child.
  RequestDeadline(QNetworkReply* reply, std::chrono::milliseconds connectTimeout,
                  std::chrono::milliseconds receiveTimeout);

  bool expired() const { return expired_; }
  // The request left in whole (Qt's requestSent); before that the service
  // cannot have seen it.
  bool sent() const { return sent_; }

 private:
  QTimer timer_;
  bool expired_ = false;
  bool sent_ = false;
};

}  // namespace orvantis::api
