#pragma once
// The application's typed client of a plugin method channel: encodes the
// call, awaits the answer on the UI thread with a time-out, decodes it.

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <string>

#include "channel/value.h"

namespace orvantis::host {

class PluginHost;

struct MethodAnswer {
  enum class Kind {
    kSuccess,
    kError,           // the plugin answered with an error envelope
    kNotImplemented,  // no handler knew the method (or the channel)
    kTimedOut,        // no answer within the time-out
    kMalformed,       // the answer could not be decoded
  };
  Kind kind = Kind::kTimedOut;
  channel::Value result;  // success only
  std::string code;       // error only
  std::string message;    // error only
  channel::Value details; // error only

  bool ok() const { return kind == Kind::kSuccess; }
};

class MethodChannel {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{30000};

  MethodChannel(PluginHost& host, QString name) : host_(host), name_(std::move(name)) {}

  QCoro::Task<MethodAnswer> invoke(std::string method, channel::Value arguments = {},
                                   std::chrono::milliseconds timeout = kDefaultTimeout);

  const QString& name() const { return name_; }

 private:
  PluginHost& host_;
  QString name_;
};

// Decodes an answer's bytes; empty bytes are the not-implemented answer.
MethodAnswer DecodeAnswer(const QByteArray& bytes);

}  // namespace orvantis::host
