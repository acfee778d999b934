#pragma once
// Method calls and their answers on a method channel, and the envelopes an
// event channel uses for its events.
//
// Call:    value(method name as text) value(arguments)
// Success: byte 0, value(result)
// Error:   byte 1, value(code text), value(message text or null), value(details)
// An empty answer means "not implemented" (no handler knew the method).

#include <span>
#include <string>
#include <string_view>

#include "channel/codec.h"

namespace orvantis::channel {

struct MethodCall {
  std::string method;
  Value arguments;
};

struct Envelope {
  bool success = true;
  Value result;         // success only
  std::string code;     // error only
  std::string message;  // error only; empty when the wire held null
  Value details;        // error only
};

ByteList EncodeMethodCall(const MethodCall& call);
Decoded<MethodCall> DecodeMethodCall(std::span<const std::uint8_t> bytes);

ByteList EncodeSuccessEnvelope(const Value& result);
ByteList EncodeErrorEnvelope(std::string_view code, std::string_view message,
                             const Value& details = Value());
// An empty byte string is not an envelope; callers treat it as not-implemented first.
Decoded<Envelope> DecodeEnvelope(std::span<const std::uint8_t> bytes);

}  // namespace orvantis::channel
