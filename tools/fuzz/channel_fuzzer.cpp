// Feeds arbitrary bytes to every decoder. Beyond memory errors (caught by the
// sanitizers) it aborts when a decoder breaks its contract: value and error
// disagree, or a decoded value does not re-encode to a stable encoding.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "channel/codec.h"
#include "channel/method_codec.h"
#include "channel/status_event.h"

namespace {

using namespace orvantis::channel;

void Require(bool condition) {
  if (!condition) std::abort();
}

ByteList Reencode(const Value& value) { return EncodeValue(value); }
ByteList Reencode(const MethodCall& call) { return EncodeMethodCall(call); }
ByteList Reencode(const Envelope& envelope) {
  return envelope.success ? EncodeSuccessEnvelope(envelope.result)
                          : EncodeErrorEnvelope(envelope.code, envelope.message, envelope.details);
}

template <typename T>
void Check(const Decoded<T>& first, Decoded<T> (*decode)(std::span<const std::uint8_t>)) {
  Require(first.ok() == first.error.empty());
  if (!first.ok()) return;
  const ByteList once = Reencode(*first.value);
  const Decoded<T> second = decode(once);
  Require(second.ok());
  Require(Reencode(*second.value) == once);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);

  const Decoded<Value> value = DecodeValue(bytes);
  Check(value, &DecodeValue);
  if (value.ok()) {
    if (const std::optional<StatusEvent> event = ParseStatusEvent(*value.value)) {
      Require(ParseStatusEvent(ToValue(*event)) == event);
    }
  }
  Check(DecodeMethodCall(bytes), &DecodeMethodCall);
  Check(DecodeEnvelope(bytes), &DecodeEnvelope);
  return 0;
}
