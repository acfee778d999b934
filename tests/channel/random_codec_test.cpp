// Long randomized runs with fixed seeds, so any failure replays exactly.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>

#include "channel/codec.h"
#include "channel/method_codec.h"
#include "tests/channel/decode_contract.h"
#include "tests/channel/value_printer.h"

namespace orvantis::channel {
namespace {

// From this depth on RandomValue draws from ten cases instead of twelve, which leaves out List and
// Map and so ends the recursion. Started at depth 0, containers can sit at depths 0 to 3 and the
// deepest leaves at depth 4.
constexpr int kMaxRandomDepth = 4;

// All draws come from one engine, so the order of calls is part of what a seed means: adding,
// dropping or moving one draw changes everything generated after it.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  // Plain modulo instead of the std distributions, whose output differs
  // between standard libraries; a seed must mean the same run everywhere.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }
  std::uint64_t Bits() { return rng_(); }

  Value RandomValue(int depth) {
    switch (Below(depth < kMaxRandomDepth ? 12 : 10)) {
      case 0: return Value();
      case 1: return Value(Below(2) == 0);
      // Narrowing through uint32_t keeps the low 32 bits, and the signed cast then lets negative
      // numbers appear as often as positive ones.
      case 2: return Value(static_cast<std::int32_t>(static_cast<std::uint32_t>(Bits())));
      case 3: return Value(static_cast<std::int64_t>(Bits()));
      case 4: return Value(RandomDouble());
      case 5: return Value(RandomText());
      case 6: {
        // Length gives 0 to 8 in about 63 of 64 draws and 240 to 279 otherwise, so empty lists are
        // common and long ones still turn up.
        ByteList bytes(Length());
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(Bits());
        return Value(std::move(bytes));
      }
      case 7: {
        Int32List list(Length());
        for (std::int32_t& e : list) e = static_cast<std::int32_t>(static_cast<std::uint32_t>(Bits()));
        return Value(std::move(list));
      }
      case 8: {
        Int64List list(Length());
        for (std::int64_t& e : list) e = static_cast<std::int64_t>(Bits());
        return Value(std::move(list));
      }
      case 9: {
        DoubleList list(Length());
        for (double& e : list) e = RandomDouble();
        return Value(std::move(list));
      }
      case 10: {
        List list(Below(6));
        for (Value& e : list) e = RandomValue(depth + 1);
        return Value(std::move(list));
      }
      default: {
        Map map(Below(5));
        // A braced list is evaluated left to right, so the key is always drawn before the value.
        // Keys can be any kind of value, containers included, and repeated keys are not filtered
        // out.
        for (MapEntry& e : map) e = {RandomValue(depth + 1), RandomValue(depth + 1)};
        return Value(std::move(map));
      }
    }
  }

  std::string RandomText() {
    std::string text;
    // The length counts code points, not bytes: 279 of them at four bytes each make a text of 1116
    // bytes. Code point 0 is possible, so texts may hold embedded NUL characters.
    for (std::size_t n = Length(); n > 0; --n) AppendUtf8(text, RandomCodePoint());
    return text;
  }

  // Bytes that are often type tags or size escapes, so the decoders get past
  // the first byte instead of failing on an unknown type every time.
  std::uint8_t InterestingByte() {
    // Values 0 to 7 can come from the first and the third case, which makes small numbers the most
    // frequent; the last case keeps every byte value reachable.
    switch (Below(4)) {
      case 0: return static_cast<std::uint8_t>(Below(15));
      case 1: return static_cast<std::uint8_t>(Below(2) == 0 ? 254 : 255);
      case 2: return static_cast<std::uint8_t>(Below(8));
      default: return static_cast<std::uint8_t>(Bits());
    }
  }

  ByteList RandomBytes() {
    // Gives 0 to 47 bytes, so the decoders also meet empty input.
    ByteList bytes(Below(48));
    for (std::uint8_t& b : bytes) b = InterestingByte();
    return bytes;
  }

  void Mutate(ByteList& bytes) {
    // Makes one to three edits, each on the result of the one before. The bytes can end up empty,
    // or unchanged when a replacement happens to equal the old byte, so a caller can't assume that
    // the result is invalid.
    for (std::size_t n = 1 + Below(3); n > 0; --n) {
      // Must not be called on an empty list, where Below would take a remainder by zero. The cases
      // that use it check for that first.
      const auto at = [&] { return static_cast<std::ptrdiff_t>(Below(bytes.size())); };
      switch (Below(5)) {
        case 0:
          // Flips a single bit: 0x0C with bit 1 chosen becomes 0x0E.
          if (!bytes.empty()) bytes[static_cast<std::size_t>(at())] ^= static_cast<std::uint8_t>(1u << Below(8));
          break;
        case 1:
          // The new size lies between 0 and the current size, so this cuts the tail off and never
          // grows the list.
          bytes.resize(Below(bytes.size() + 1));
          break;
        case 2:
          // The extra 1 makes the end a valid position, which allows appending and keeps the
          // insert valid on an empty list.
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(Below(bytes.size() + 1)), InterestingByte());
          break;
        case 3:
          if (!bytes.empty()) bytes.erase(bytes.begin() + at());
          break;
        default:
          if (!bytes.empty()) bytes[static_cast<std::size_t>(at())] = InterestingByte();
          break;
      }
    }
  }

 private:
  // Mostly short, now and then long enough to need the three-byte size prefix.
  std::size_t Length() { return Below(64) == 0 ? 240 + Below(40) : Below(9); }

  double RandomDouble() {
    // The last finite entry is a negative subnormal, the smallest step away from zero that a
    // double can hold.
    static constexpr double kEdges[] = {0.0, -0.0, 1.0, -1.5, 1e308, -4.9e-324, INFINITY, -INFINITY};
    if (Below(4) == 0) return kEdges[Below(std::size(kEdges))];
    // Any 64-bit pattern is taken as a double, which reaches extreme exponents that arithmetic on
    // small numbers would rarely produce.
    const double d = std::bit_cast<double>(Bits());
    return std::isnan(d) ? 0.25 : d;  // NaN != NaN would make equality checks meaningless
  }

  char32_t RandomCodePoint() {
    // Each case covers the code points of one UTF-8 length, one to four bytes, so all lengths come
    // up about equally often. A uniform draw over the whole range would give almost nothing but
    // four-byte characters.
    switch (Below(4)) {
      case 0: return static_cast<char32_t>(Below(0x80));
      case 1: return static_cast<char32_t>(0x80 + Below(0x780));
      case 2: {
        const char32_t c = static_cast<char32_t>(0x800 + Below(0xF800));
        // Surrogates have no valid UTF-8 form, so they are swapped for a plain letter to keep the
        // text well formed.
        return (c >= 0xD800 && c <= 0xDFFF) ? U'x' : c;
      }
      default: return static_cast<char32_t>(0x10000 + Below(0x100000));
    }
  }

  // Relies on RandomCodePoint for valid input: neither surrogates nor values above 0x10FFFF are
  // checked here.
  static void AppendUtf8(std::string& out, char32_t c) {
    const auto put = [&](unsigned v) { out.push_back(static_cast<char>(v)); };
    if (c < 0x80) {
      put(c);
    } else if (c < 0x800) {
      put(0xC0 | (c >> 6));
      put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // For example, 0x20AC becomes E2 82 AC: the top 4 bits go into the lead byte and two groups
      // of 6 bits follow.
      put(0xE0 | (c >> 12));
      put(0x80 | ((c >> 6) & 0x3F));
      put(0x80 | (c & 0x3F));
    } else {
      put(0xF0 | (c >> 18));
      put(0x80 | ((c >> 12) & 0x3F));
      put(0x80 | ((c >> 6) & 0x3F));
      put(0x80 | (c & 0x3F));
    }
  }

  std::mt19937_64 rng_;
};

TEST(ChannelRandomCodec, RandomValuesRoundTrip) {
  Generator gen(0x6f7276616e746973);
  for (int i = 0; i < 100000; ++i) {
    const Value value = gen.RandomValue(0);
    const ByteList bytes = EncodeValue(value);
    const Decoded<Value> decoded = DecodeValue(bytes);
    // Must pass before the value is dereferenced below. The hex dump lets a failing input be
    // copied into a test of its own.
    ASSERT_TRUE(decoded.ok()) << "iteration " << i << ": " << decoded.error << "\n  " << Hex(bytes);
    ASSERT_TRUE(*decoded.value == value) << "iteration " << i << "\n  " << Hex(bytes);
  }
}

TEST(ChannelRandomCodec, RandomCallsAndEnvelopesRoundTrip) {
  Generator gen(20240611);
  for (int i = 0; i < 30000; ++i) {
    // Starting at depth 1 makes these trees one level shallower than in the test above. The same
    // arguments serve again as error details and as success result.
    const MethodCall call{gen.RandomText(), gen.RandomValue(1)};
    const Decoded<MethodCall> decoded_call = DecodeMethodCall(EncodeMethodCall(call));
    ASSERT_TRUE(decoded_call.ok()) << "iteration " << i << ": " << decoded_call.error;
    ASSERT_EQ(decoded_call.value->method, call.method);
    ASSERT_TRUE(decoded_call.value->arguments == call.arguments) << "iteration " << i;

    const std::string code = gen.RandomText();
    const std::string message = gen.RandomText();
    const Decoded<Envelope> error = DecodeEnvelope(EncodeErrorEnvelope(code, message, call.arguments));
    ASSERT_TRUE(error.ok()) << "iteration " << i << ": " << error.error;
    ASSERT_EQ(error.value->code, code);
    ASSERT_EQ(error.value->message, message);
    ASSERT_TRUE(error.value->details == call.arguments) << "iteration " << i;

    const Decoded<Envelope> success = DecodeEnvelope(EncodeSuccessEnvelope(call.arguments));
    ASSERT_TRUE(success.ok()) << "iteration " << i << ": " << success.error;
    ASSERT_TRUE(success.value->result == call.arguments) << "iteration " << i;
  }
}

TEST(ChannelRandomCodec, RandomBytesNeverBreakTheDecoders) {
  Generator gen(7);
  for (int i = 0; i < 150000; ++i) {
    // Nothing says whether random bytes should decode, so the check is on the decoders' contract
    // and not on a particular result.
    const ByteList bytes = gen.RandomBytes();
    ASSERT_TRUE(DecodersKeepTheirContract(bytes)) << "iteration " << i;
  }
}

TEST(ChannelRandomCodec, MutatedEncodingsNeverBreakTheDecoders) {
  Generator gen(1234567);
  for (int i = 0; i < 150000; ++i) {
    ByteList bytes;
    // The three kinds of message take turns, 50000 iterations each. Starting from a valid encoding
    // takes the decoders deeper than random bytes usually do.
    switch (i % 3) {
      case 0:
        bytes = EncodeValue(gen.RandomValue(0));
        break;
      case 1:
        bytes = EncodeMethodCall({gen.RandomText(), gen.RandomValue(1)});
        break;
      default:
        bytes = gen.Below(2) == 0 ? EncodeSuccessEnvelope(gen.RandomValue(1))
                                  : EncodeErrorEnvelope(gen.RandomText(), gen.RandomText(), gen.RandomValue(1));
        break;
    }
    gen.Mutate(bytes);
    ASSERT_TRUE(DecodersKeepTheirContract(bytes)) << "iteration " << i;
  }
}

}  // namespace
}  // namespace orvantis::channel
