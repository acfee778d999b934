/*
 * Bounds a network reply with one single-shot timer: first up to the moment the request is sent,
 * then for each silence while receiving.
 */
#include "app/core/api/request_deadline.h"

namespace orvantis::api {

RequestDeadline::RequestDeadline(QNetworkReply* reply, std::chrono::milliseconds connectTimeout,
                                 std::chrono::milliseconds receiveTimeout)
    : QObject(reply) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this, reply] {
    // Set before abort(), which makes the reply emit finished, so handlers of that signal can
    // already see the expiry.
    expired_ = true;
    reply->abort();
  });
  const auto restartReceive = [this, receiveTimeout] { timer_.start(receiveTimeout); };
  connect(reply, &QNetworkReply::requestSent, this, [this, restartReceive] {
    sent_ = true;
    restartReceive();
  });
  connect(reply, &QNetworkReply::metaDataChanged, this, restartReceive);
  connect(reply, &QNetworkReply::readyRead, this, restartReceive);
  connect(reply, &QNetworkReply::finished, &timer_, &QTimer::stop);
  timer_.start(connectTimeout);
}

}  // namespace orvantis::api
