#pragma once
// The application's client of a plugin event channel: "listen" and "cancel"
// are method calls on the channel; events arrive as success envelopes (error
// envelopes report a stream error).

#include <QObject>
#include <QString>

#include "channel/value.h"
#include "host/method_channel.h"

namespace orvantis::host {

class EventChannel : public QObject {
  Q_OBJECT

 public:
  EventChannel(PluginHost& host, QString name, QObject* parent = nullptr);

  QCoro::Task<MethodAnswer> listen(channel::Value arguments = {});
  QCoro::Task<MethodAnswer> cancel();

 signals:
  void event(const orvantis::channel::Value& value);
  void streamError(const QString& code, const QString& message);

 private:
  void onMessage(const QString& channel, const QByteArray& message);

  MethodChannel calls_;
};

}  // namespace orvantis::host
