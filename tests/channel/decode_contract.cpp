/*
 * Runs the same bytes through the value, method call and envelope decoders and holds each to one
 * check: decode, encode, decode again, encode again. The first broken promise is returned as text,
 * and the entry point turns it into a test result with the input in hex.
 */
#include "tests/channel/decode_contract.h"

#include <string>

#include "channel/codec.h"
#include "channel/method_codec.h"
#include "tests/channel/value_printer.h"

namespace orvantis::channel {
namespace {

// Overloads let Check pick the encoder from the decoded type.
ByteList Reencode(const Value& value) { return EncodeValue(value); }
ByteList Reencode(const MethodCall& call) { return EncodeMethodCall(call); }
ByteList Reencode(const Envelope& envelope) {
  // Only the fields that belong to the envelope's kind are encoded.
  return envelope.success ? EncodeSuccessEnvelope(envelope.result)
                          : EncodeErrorEnvelope(envelope.code, envelope.message, envelope.details);
}

// Compared as bytes, since a NaN value never equals itself.
template <typename T, typename Decode>
std::string Check(const char* which, std::span<const std::uint8_t> bytes, Decode decode) {
  const Decoded<T> first = decode(bytes);
  if (first.ok() != first.error.empty()) return std::string(which) + ": value and error disagree";
  // Refusing the input cleanly is a pass.
  if (!first.ok()) return {};
  // The reference is this encoding, not the input, which may be valid yet longer: 7 254 1 0 'a'
  // becomes 7 1 'a'.
  const ByteList once = Reencode(*first.value);
  const Decoded<T> second = decode(once);
  if (!second.ok()) return std::string(which) + ": re-encoding does not decode: " + second.error;
  if (Reencode(*second.value) != once) return std::string(which) + ": re-encoding is not stable";
  return {};
}

}  // namespace

::testing::AssertionResult DecodersKeepTheirContract(std::span<const std::uint8_t> bytes) {
  std::string problem = Check<Value>("value", bytes, [](auto b) { return DecodeValue(b); });
  if (problem.empty()) {
    problem = Check<MethodCall>("method call", bytes, [](auto b) { return DecodeMethodCall(b); });
  }
  if (problem.empty()) {
    problem = Check<Envelope>("envelope", bytes, [](auto b) { return DecodeEnvelope(b); });
  }
  if (problem.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << problem << "\n  input: " << Hex(bytes);
}

}  // namespace orvantis::channel
