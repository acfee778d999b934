/*
 * Builds and parses the byte messages for method calls and their answers by chaining values in one
 * buffer. Encoding appends each value to the same ByteList, so padding counts from the start of
 * the message, tag byte included. Decoding carries a single offset through successive
 * DecodeValueAt calls, each starting where the last one stopped, and gives up at the first error.
 * A message is accepted only when that offset ends exactly at the buffer's size.
 */
#include "channel/method_codec.h"

#include <utility>

namespace orvantis::channel {
namespace {

constexpr std::uint8_t kSuccessTag = 0;
constexpr std::uint8_t kErrorTag = 1;

// T cannot be deduced from the text, so callers name it; value stays unset, which makes ok()
// false.
template <typename T>
Decoded<T> Failure(std::string error) {
  Decoded<T> result;
  result.error = std::move(error);
  return result;
}

std::string TrailingBytes(std::size_t offset) {
  return "trailing bytes at offset " + std::to_string(offset);
}

}  // namespace

ByteList EncodeMethodCall(const MethodCall& call) {
  ByteList out;
  AppendEncodedValue(Value(call.method), out);
  AppendEncodedValue(call.arguments, out);
  return out;
}

Decoded<MethodCall> DecodeMethodCall(std::span<const std::uint8_t> bytes) {
  std::size_t offset = 0;
  Decoded<Value> name = DecodeValueAt(bytes, offset);
  if (!name.ok()) return Failure<MethodCall>(std::move(name.error));
  // Points into name, so name has to stay untouched until the text is moved out at the end.
  std::string* method = name.value->As<std::string>();
  if (method == nullptr) return Failure<MethodCall>("method name is not a string at offset 0");

  Decoded<Value> arguments = DecodeValueAt(bytes, offset);
  if (!arguments.ok()) return Failure<MethodCall>(std::move(arguments.error));
  // If the two values end at offset 10 of a 12-byte buffer, the call is refused with "trailing
  // bytes at offset 10".
  if (offset != bytes.size()) return Failure<MethodCall>(TrailingBytes(offset));

  Decoded<MethodCall> result;
  result.value = MethodCall{std::move(*method), std::move(*arguments.value)};
  return result;
}

ByteList EncodeSuccessEnvelope(const Value& result) {
  // The tag has to be in the buffer before the value is appended, because it shifts the value's
  // alignment by one byte.
  ByteList out{kSuccessTag};
  AppendEncodedValue(result, out);
  return out;
}

ByteList EncodeErrorEnvelope(std::string_view code, std::string_view message,
                             const Value& details) {
  ByteList out{kErrorTag};
  AppendEncodedValue(Value(code), out);
  // The application reads a missing message as null, and Envelope cannot tell
  // "" from null anyway, so no message goes out as null.
  AppendEncodedValue(message.empty() ? Value() : Value(message), out);
  AppendEncodedValue(details, out);
  return out;
}

Decoded<Envelope> DecodeEnvelope(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return Failure<Envelope>("empty envelope");
  // Skips the tag by offset rather than by a subspan, so padding is still measured from the tag as
  // the encoder did.
  std::size_t offset = 1;
  Envelope envelope;

  if (bytes[0] == kSuccessTag) {
    Decoded<Value> result = DecodeValueAt(bytes, offset);
    if (!result.ok()) return Failure<Envelope>(std::move(result.error));
    envelope.result = std::move(*result.value);
  } else if (bytes[0] == kErrorTag) {
    envelope.success = false;
    // Kept for the error text, since a successful decode moves offset past the value.
    const std::size_t code_at = offset;
    Decoded<Value> code = DecodeValueAt(bytes, offset);
    if (!code.ok()) return Failure<Envelope>(std::move(code.error));
    std::string* code_text = code.value->As<std::string>();
    if (code_text == nullptr) {
      return Failure<Envelope>("error code is not a string at offset " + std::to_string(code_at));
    }
    envelope.code = std::move(*code_text);

    const std::size_t message_at = offset;
    Decoded<Value> message = DecodeValueAt(bytes, offset);
    if (!message.ok()) return Failure<Envelope>(std::move(message.error));
    if (std::string* text = message.value->As<std::string>()) {
      envelope.message = std::move(*text);
    } else if (!message.value->IsNull()) {
      return Failure<Envelope>("error message is neither a string nor null at offset " +
                               std::to_string(message_at));
    }

    Decoded<Value> details = DecodeValueAt(bytes, offset);
    if (!details.ok()) return Failure<Envelope>(std::move(details.error));
    envelope.details = std::move(*details.value);
  } else {
    // The tag byte is promoted to int, so a 7 is printed as the number 7.
    return Failure<Envelope>("unknown envelope tag " + std::to_string(bytes[0]) + " at offset 0");
  }

  if (offset != bytes.size()) return Failure<Envelope>(TrailingBytes(offset));
  Decoded<Envelope> decoded;
  decoded.value = std::move(envelope);
  return decoded;
}

}  // namespace orvantis::channel
