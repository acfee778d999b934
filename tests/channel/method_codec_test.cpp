/*
 * Checks the two messages built from encoded values: a call, which is a method name followed by
 * its arguments, and an envelope, which is a tag byte followed by either a result or an error's
 * code, message and details. Exact bytes fix the layout, round trips compare the fields, and
 * malformed input fixes the error texts. Alignment and error offsets are counted from the first
 * byte of the message, so the parts can't be encoded or checked on their own.
 */
#include "channel/method_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/channel/value_printer.h"

namespace orvantis::channel {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ChannelMethodCodec, CallAlignsArgumentsAgainstTheWholeMessage) {
  // "go" leaves the arguments at offset 4; encoding the two values apart and
  // joining them would put six padding bytes here instead of two.
  const ByteList bytes = EncodeMethodCall({"go", Value(Int64List{7})});
  // The argument's tag is at 4 and its count at 5, so zeros at 6 and 7 bring the element to offset
  // 8.
  EXPECT_EQ(Hex(bytes), Hex(Bytes{7, 2, 'g', 'o', 10, 1, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}));

  const Decoded<MethodCall> decoded = DecodeMethodCall(bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  EXPECT_EQ(decoded.value->method, "go");
  EXPECT_EQ(decoded.value->arguments, Value(Int64List{7}));
}

TEST(ChannelMethodCodec, CallsRoundTrip) {
  // The 300-byte name needs a three-byte size prefix, so its arguments start at 1 + 3 + 300 = 304.
  // An empty name is a valid call as well.
  const std::vector<MethodCall> calls = {
      {"", Value()},
      {"connect", Value(Map{{Value("server"), Value("vpn.example")}, {Value("port"), Value(std::int32_t{443})}})},
      {std::string(300, 'm'), Value(List{Value(0.5), Value(DoubleList{1.0, 2.0})})},
      {"\xe2\x82\xac", Value(ByteList{0, 1, 2})},
  };
  for (const MethodCall& call : calls) {
    // Keeps the trace of the 300-byte name short.
    SCOPED_TRACE(call.method.substr(0, 20));
    const Decoded<MethodCall> decoded = DecodeMethodCall(EncodeMethodCall(call));
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(decoded.value->method, call.method);
    EXPECT_EQ(decoded.value->arguments, call.arguments);
  }
}

struct EnvelopeBytesCase {
  const char* name;
  // Already encoded when the table is built, so one loop can serve both kinds of envelope.
  ByteList encoded;
  Bytes expected;
};

// The envelope tag takes part in the alignment: a float64 tag at 1 is followed by six zeros, not
// the seven it has on its own. In the last row the absent message is a single null at 4, so the
// int32 list's tag is at 5, its count at 6, and one zero brings the element to 8.
TEST(ChannelMethodCodec, EnvelopesHaveExactBytes) {
  const std::vector<EnvelopeBytesCase> cases = {
      {"success int32", EncodeSuccessEnvelope(Value(std::int32_t{42})), {0, 3, 42, 0, 0, 0}},
      {"success float64 aligned after the tag", EncodeSuccessEnvelope(Value(1.0)),
       {0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
      {"error with message", EncodeErrorEnvelope("E", "m"), {1, 7, 1, 'E', 7, 1, 'm', 0}},
      {"error without message sends null", EncodeErrorEnvelope("E", "", Value(Int32List{5})),
       {1, 7, 1, 'E', 0, 9, 1, 0, 5, 0, 0, 0}},
  };
  for (const EnvelopeBytesCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hex(c.encoded), Hex(c.expected));
  }
}

TEST(ChannelMethodCodec, SuccessEnvelopeRoundTrips) {
  const Value result(Map{{Value("ok"), Value(true)}, {Value("ids"), Value(Int64List{1, 2})}});
  const Decoded<Envelope> decoded = DecodeEnvelope(EncodeSuccessEnvelope(result));
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  EXPECT_TRUE(decoded.value->success);
  EXPECT_EQ(decoded.value->result, result);
}

TEST(ChannelMethodCodec, ErrorEnvelopeRoundTrips) {
  // The -1 is an int64 although it would fit in an int32; its width must survive the trip.
  const Value details(List{Value("hint"), Value(std::int64_t{-1})});
  const Decoded<Envelope> decoded =
      DecodeEnvelope(EncodeErrorEnvelope("TUNNEL_DOWN", "tunnel is down", details));
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  EXPECT_FALSE(decoded.value->success);
  EXPECT_EQ(decoded.value->code, "TUNNEL_DOWN");
  EXPECT_EQ(decoded.value->message, "tunnel is down");
  EXPECT_EQ(decoded.value->details, details);
}

// The two forms differ only in the message, null or a string of size 0. Both decode to an empty
// text, so a reader can't tell which one was sent.
TEST(ChannelMethodCodec, ErrorEnvelopeAcceptsNullAndEmptyMessage) {
  for (const Bytes& bytes : {Bytes{1, 7, 1, 'E', 0, 0}, Bytes{1, 7, 1, 'E', 7, 0, 0}}) {
    SCOPED_TRACE(Hex(bytes));
    const Decoded<Envelope> decoded = DecodeEnvelope(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(decoded.value->code, "E");
    EXPECT_EQ(decoded.value->message, "");
    EXPECT_TRUE(decoded.value->details.IsNull());
  }
}

// Each test file has its own ErrorCase; the unnamed namespaces keep the two apart.
struct ErrorCase {
  const char* name;
  Bytes bytes;
  std::string error;
};

TEST(ChannelMethodCodec, RejectsMalformedCalls) {
  // A name of the wrong type is reported at the start of that value, 0, although the int32 itself
  // is complete. Errors inside the arguments keep the message's offsets: the bad byte 0xff is at
  // 5, after three bytes of name, a tag and a size.
  const std::vector<ErrorCase> cases = {
      {"empty", {}, "missing value at offset 0"},
      {"method name not a string", {3, 1, 0, 0, 0, 0}, "method name is not a string at offset 0"},
      {"arguments missing", {7, 1, 'a'}, "missing value at offset 3"},
      {"trailing bytes", {7, 1, 'a', 0, 0}, "trailing bytes at offset 4"},
      {"bad UTF-8 in the name", {7, 1, 0xc0, 0}, "invalid UTF-8 in string at offset 2"},
      {"bad arguments", {7, 1, 'a', 7, 1, 0xff}, "invalid UTF-8 in string at offset 5"},
      {"huge argument count", {7, 1, 'a', 12, 255, 0xff, 0xff, 0xff, 0xff, 0},
       "list of 4294967295 elements exceeds the 1 bytes left at offset 9"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded<MethodCall> decoded = DecodeMethodCall(c.bytes);
    EXPECT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error, c.error);
  }
}

TEST(ChannelMethodCodec, RejectsMalformedEnvelopes) {
  // An empty envelope is the one error without an offset. In the last row the float64 tag is at 1
  // and padding fills 2 to 7, so one byte is left at 8 where eight are needed.
  const std::vector<ErrorCase> cases = {
      {"empty", {}, "empty envelope"},
      {"unknown tag", {2, 0}, "unknown envelope tag 2 at offset 0"},
      {"success without result", {0}, "missing value at offset 1"},
      {"success with trailing bytes", {0, 0, 0}, "trailing bytes at offset 2"},
      {"error without code", {1}, "missing value at offset 1"},
      {"error code not a string", {1, 0, 0, 0}, "error code is not a string at offset 1"},
      {"error message an int", {1, 7, 1, 'E', 3, 1, 0, 0, 0, 0},
       "error message is neither a string nor null at offset 4"},
      {"error without details", {1, 7, 1, 'E', 0}, "missing value at offset 5"},
      {"error with trailing bytes", {1, 7, 1, 'E', 0, 0, 0}, "trailing bytes at offset 6"},
      {"truncated float64 result", {0, 6, 0, 0, 0, 0, 0, 0, 0}, "truncated float64 at offset 8"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded<Envelope> decoded = DecodeEnvelope(c.bytes);
    EXPECT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error, c.error);
  }
}

}  // namespace
}  // namespace orvantis::channel
