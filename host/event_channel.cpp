/*
 * Starts and stops a plugin's event stream through method calls and turns the messages the plugin
 * pushes into signals. Both directions use the one channel name held by calls_.
 */
#include "host/event_channel.h"

#include "host/plugin_host.h"

namespace orvantis::host {

EventChannel::EventChannel(PluginHost& host, QString name, QObject* parent)
    : QObject(parent), calls_(host, std::move(name)) {
  connect(&host, &PluginHost::messageFromPlugin, this, &EventChannel::onMessage);
}

QCoro::Task<MethodAnswer> EventChannel::listen(channel::Value arguments) {
  return calls_.invoke("listen", std::move(arguments));
}

QCoro::Task<MethodAnswer> EventChannel::cancel() { return calls_.invoke("cancel"); }

void EventChannel::onMessage(const QString& channel, const QByteArray& message) {
  // messageFromPlugin fires for whichever channel the plugin names, so those of other channels are
  // dropped here.
  if (channel != calls_.name()) return;
  const MethodAnswer decoded = DecodeAnswer(message);
  // Empty or undecodable messages match neither branch and raise no signal.
  if (decoded.kind == MethodAnswer::Kind::kSuccess) {
    emit event(decoded.result);
  } else if (decoded.kind == MethodAnswer::Kind::kError) {
    emit streamError(QString::fromStdString(decoded.code), QString::fromStdString(decoded.message));
  }
}

}  // namespace orvantis::host
