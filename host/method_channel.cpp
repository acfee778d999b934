/*
 * Sends one encoded call to the plugin, suspends the calling coroutine until the reply or the
 * time-out, and sorts the reply bytes into a MethodAnswer. The host's callback reaches the
 * coroutine through a short-lived QObject whose signal the coroutine awaits.
 */
#include "host/method_channel.h"

#include <QCoroSignal>
#include <QObject>
#include <QPointer>

#include <memory>
#include <span>

#include "channel/method_codec.h"
#include "host/plugin_host.h"

namespace orvantis::host {
namespace {

// Turns the host's reply callback into a signal a coroutine can await.
class PendingAnswer : public QObject {
  Q_OBJECT
 signals:
  void arrived(const QByteArray& bytes);
};

}  // namespace

MethodAnswer DecodeAnswer(const QByteArray& bytes) {
  MethodAnswer answer;
  // Has to come before DecodeEnvelope, which reports empty bytes as an error and would turn
  // not-implemented into kMalformed.
  if (bytes.isEmpty()) {
    answer.kind = MethodAnswer::Kind::kNotImplemented;
    return answer;
  }
  channel::Decoded<channel::Envelope> envelope = channel::DecodeEnvelope(std::span(
      reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
  if (!envelope.ok()) {
    answer.kind = MethodAnswer::Kind::kMalformed;
    // The decoder's error text travels in message, so that field is filled for this kind too.
    answer.message = envelope.error;
    return answer;
  }
  channel::Envelope& decoded = *envelope.value;
  if (decoded.success) {
    answer.kind = MethodAnswer::Kind::kSuccess;
    answer.result = std::move(decoded.result);
  } else {
    answer.kind = MethodAnswer::Kind::kError;
    answer.code = std::move(decoded.code);
    answer.message = std::move(decoded.message);
    answer.details = std::move(decoded.details);
  }
  return answer;
}

QCoro::Task<MethodAnswer> MethodChannel::invoke(std::string method, channel::Value arguments,
                                                std::chrono::milliseconds timeout) {
  const channel::ByteList call = channel::EncodeMethodCall({std::move(method), std::move(arguments)});
  auto pending = std::make_unique<PendingAnswer>();
  // Turns null when the PendingAnswer is destroyed at the end of the coroutine; a raw pointer in
  // the callback would dangle after a time-out.
  QPointer<PendingAnswer> target = pending.get();
  // The reply always arrives queued, so the wait below is in place first; a
  // reply after a time-out finds the pending object gone and is dropped.
  host_.sendToPlugin(name_,
                     QByteArray(reinterpret_cast<const char*>(call.data()),
                                static_cast<qsizetype>(call.size())),
                     [target](const QByteArray& bytes) {
                       if (target) emit target->arrived(bytes);
                     });
  const std::optional<QByteArray> bytes =
      co_await qCoro(pending.get(), &PendingAnswer::arrived, timeout);
  // No bytes means the time-out came first, and a default MethodAnswer already has the kind
  // kTimedOut.
  if (!bytes) co_return MethodAnswer{};
  co_return DecodeAnswer(*bytes);
}

}  // namespace orvantis::host

#include "method_channel.moc"
