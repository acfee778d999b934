#pragma once
// The standard binary message codec: one value <-> bytes. Little-endian,
// sizes as 1/3/5-byte prefixes, typed lists aligned to their element size.
//
// Decoding contract: any byte string yields either a value or an error text;
// it never crashes, never reads out of bounds, and never allocates more than
// a small multiple of the input size (element counts are checked against the
// bytes that remain before anything is reserved).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "channel/value.h"

namespace orvantis::channel {

template <typename T>
struct Decoded {
  std::optional<T> value;
  std::string error;  // empty exactly when value is set
  bool ok() const { return value.has_value(); }
};

// Nesting deeper than this is refused so hostile input cannot exhaust the stack.
inline constexpr int kMaxNestingDepth = 64;

ByteList EncodeValue(const Value& value);

// Decodes one value that spans the whole of `bytes`; trailing bytes are an error.
Decoded<Value> DecodeValue(std::span<const std::uint8_t> bytes);

// Cursor forms for messages that hold several values in one buffer (method
// calls, envelopes): padding is relative to the start of the whole buffer, so
// the values cannot be encoded separately and concatenated.
// Appends `value` to `out`, aligning against out's start.
void AppendEncodedValue(const Value& value, ByteList& out);
// Decodes the value that starts at `offset` in `bytes` and, on success only,
// moves `offset` past it. Bytes after that value are left to the caller.
Decoded<Value> DecodeValueAt(std::span<const std::uint8_t> bytes, std::size_t& offset);

}  // namespace orvantis::channel
