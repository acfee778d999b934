/*
 * Pins the binary form of channel values from both sides: hand-written bytes fix what the encoder
 * writes and what the decoder reads, round trips cover limits and large sizes, and malformed
 * buffers fix the exact error text. Most cases sit in tables, looped over with a trace that names
 * the failing row. Padding recurs throughout: int32 elements start at a multiple of 4 and 64-bit
 * ones at a multiple of 8, counted from the start of the buffer. The nesting helpers build values
 * and bytes that must agree at the same depth.
 */
#include "channel/codec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/channel/value_printer.h"

namespace orvantis::channel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins the parts in order with nothing between them, so a header can be written as a tag followed
// by its size prefix.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Depth counts the lists around one null: 0 gives plain null, 2 gives [[null]]. Each pass moves
// the value so far into a new one-element list.
Value NestedLists(int depth) {
  Value v;
  for (int i = 0; i < depth; ++i) v = Value(List{std::move(v)});
  return v;
}

// The encoded form of NestedLists at the same depth. Each level is tag 12 with count 1, and the
// closing 0 is the null, so depth 2 gives 12 1 12 1 0.
Bytes NestedListBytes(int depth) {
  Bytes out;
  for (int i = 0; i < depth; ++i) out.insert(out.end(), {12, 1});
  out.push_back(0);
  return out;
}

// Each map holds one entry: a null key and the next map as its value.
Bytes NestedMapBytes(int depth) {
  // Three bytes a level (tag 13, count 1, null key) put the map at level n, counted from 0, at
  // offset 3n.
  Bytes out;
  for (int i = 0; i < depth; ++i) out.insert(out.end(), {13, 1, 0});
  out.push_back(0);
  return out;
}

// Hand-written encodings pin the wire format itself; a round trip alone
// would accept a codec that is wrong in both directions.
struct ExactCase {
  const char* name;
  Value value;
  // The complete encoding, used both as the expected output and as the decoder's input.
  Bytes bytes;
};

// Where padding appears, count from byte 0. In the list holding "a" and an int64 list, the inner
// tag 10 is at offset 5 and its count at 6, so one zero at 7 brings the element to offset 8. A
// lone float64 has its tag at 0 and needs seven zeros.
TEST(ChannelCodec, EncodesExactBytes) {
  const std::vector<ExactCase> cases = {
      {"null", Value(), {0}},
      {"true", Value(true), {1}},
      {"false", Value(false), {2}},
      {"int32 negative", Value(std::int32_t{-2}), {3, 0xfe, 0xff, 0xff, 0xff}},
      {"int32 little-endian", Value(std::int32_t{0x12345678}), {3, 0x78, 0x56, 0x34, 0x12}},
      {"small int64 stays int64", Value(std::int64_t{1}), {4, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"int64 little-endian", Value(std::int64_t{0x0102030405060708}), {4, 8, 7, 6, 5, 4, 3, 2, 1}},
      {"float64 padded to 8", Value(1.0), {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
      {"float64 negative zero", Value(-0.0), {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
      {"empty string", Value(""), {7, 0}},
      {"ascii string", Value("a"), {7, 1, 'a'}},
      {"utf-8 string counts bytes", Value("\xc3\xa9"), {7, 2, 0xc3, 0xa9}},
      {"byte list", Value(ByteList{1, 0xff}), {8, 2, 1, 0xff}},
      {"int32 list padded to 4", Value(Int32List{1, -1}),
       {9, 2, 0, 0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}},
      {"empty int64 list still padded", Value(Int64List{}), {10, 0, 0, 0, 0, 0, 0, 0}},
      {"float64 list", Value(DoubleList{-2.0}), {11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xc0}},
      {"int64 list after odd prefix in a list",
       Value(List{Value("a"), Value(Int64List{5})}),
       {12, 2, 7, 1, 'a', 10, 1, 0, 5, 0, 0, 0, 0, 0, 0, 0}},
      {"float64 in a list aligns to the buffer start", Value(List{Value(true), Value(0.5)}),
       {12, 2, 1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xe0, 0x3f}},
      {"already aligned int32 list gets no padding", Value(List{Value(Int32List{7})}),
       {12, 1, 9, 1, 7, 0, 0, 0}},
      {"map keeps wire order and any key type",
       Value(Map{{Value("k"), Value()}, {Value(std::int32_t{1}), Value(List{})}}),
       {13, 2, 7, 1, 'k', 0, 3, 1, 0, 0, 0, 12, 0}},
  };
  for (const ExactCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hex(EncodeValue(c.value)), Hex(c.bytes));
    // Decoding the hand-written bytes rather than the encoder's output checks the decoder on its
    // own.
    const Decoded<Value> decoded = DecodeValue(c.bytes);
    // The assertion leaves the test here, since the next line dereferences the value; the
    // remaining rows then don't run.
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(*decoded.value, c.value);
  }
}

// Each size is written with the shortest prefix: 1 byte below 254, then
// 254 + uint16, then 255 + uint32.
struct SizeCase {
  // The count as stored: bytes for a string or byte list, elements for a list, entries for a map.
  std::size_t size;
  Bytes prefix;
  // Follows from one tag byte plus the prefix: 1 + 1 = 2 needs two zeros to reach 4, 1 + 3 = 4
  // needs none, and 1 + 5 = 6 needs two to reach 8.
  std::size_t int32_padding;  // zeros between prefix and int32 elements
};

// The sizes lie on both sides of each change of prefix length, and 0 shows that an empty int32
// list is still padded.
TEST(ChannelCodec, SizePrefixBoundaries) {
  const std::vector<SizeCase> cases = {
      {0, {0}, 2},
      {253, {253}, 2},
      {254, {254, 254, 0}, 0},
      {65535, {254, 0xff, 0xff}, 0},
      {65536, {255, 0, 0, 1, 0}, 2},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    ByteList bytes(c.size);
    // The cast keeps the low eight bits, so index 37 gives 259 - 256 = 3.
    for (std::size_t i = 0; i < c.size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    Int32List ints(c.size);
    for (std::size_t i = 0; i < c.size; ++i) ints[i] = static_cast<std::int32_t>(i) - 1000;
    // The number beside each value is the type tag its encoding must start with. The map repeats
    // one null key c.size times, so it also relies on duplicate entries being kept.
    const std::vector<std::pair<std::uint8_t, Value>> values = {
        {7, Value(std::string(c.size, 'x'))},
        {8, Value(bytes)},
        {9, Value(ints)},
        {12, Value(List(c.size, Value(true)))},
        {13, Value(Map(c.size, MapEntry{Value(), Value(false)}))},
    };
    for (const auto& [tag, value] : values) {
      SCOPED_TRACE("type " + std::to_string(tag));
      const ByteList encoded = EncodeValue(value);
      const Bytes header = Concat({{tag}, c.prefix});
      // Must come before the header comparison, which would otherwise form an iterator past the
      // end of a short encoding.
      ASSERT_GE(encoded.size(), header.size());
      EXPECT_EQ(Bytes(encoded.begin(), encoded.begin() + static_cast<std::ptrdiff_t>(header.size())),
                header);
      // Only the int32 list has padding of its own here. For size 253 the total is 2 + 2 + 4 * 253
      // = 1016 bytes.
      if (tag == 9) {
        EXPECT_EQ(encoded.size(), header.size() + c.int32_padding + 4 * c.size);
      }
      const Decoded<Value> decoded = DecodeValue(encoded);
      ASSERT_TRUE(decoded.ok()) << decoded.error;
      // A plain true/false check keeps a failure from printing two values of up to 65536 elements
      // each.
      EXPECT_TRUE(*decoded.value == value);
    }
  }
}

TEST(ChannelCodec, RoundTripsEveryType) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Holds the one-byte characters from 1 to 0x7f. NUL is left to the "a\0b" value below, whose
  // explicit length of 3 keeps the text from ending at the zero.
  std::string all_bytes_text;
  for (int c = 1; c < 0x80; ++c) all_bytes_text.push_back(static_cast<char>(c));
  List mixed;
  // 70000 elements force the five-byte prefix, and the mix moves the float64 padding. The header
  // ends at 6, the int32 takes 5 bytes and the string 3, so the first float64 tag is at 14 and
  // gets one padding byte; later ones get seven.
  for (int i = 0; i < 70000; ++i) {
    mixed.push_back(i % 3 == 0 ? Value(std::int32_t{i}) : i % 3 == 1 ? Value("s") : Value(0.25));
  }
  Int64List big_int64(65536);
  // The shift puts the elements after the first above 32 bits: index 1 becomes 8589934592. A codec
  // that dropped the upper half would turn them all into 0.
  for (std::size_t i = 0; i < big_int64.size(); ++i) big_int64[i] = static_cast<std::int64_t>(i) << 33;

  // Includes a map with the key "dup" twice, a list used as a key and the deepest nesting allowed,
  // so neither unique keys nor simple key types may be assumed.
  const std::vector<Value> values = {
      Value(std::numeric_limits<std::int32_t>::min()),
      Value(std::numeric_limits<std::int32_t>::max()),
      Value(std::numeric_limits<std::int64_t>::min()),
      Value(std::numeric_limits<std::int64_t>::max()),
      Value(kInf),
      Value(-kInf),
      Value(std::numeric_limits<double>::denorm_min()),
      Value(std::numeric_limits<double>::max()),
      Value(std::string("a\0b", 3)),
      Value(all_bytes_text),
      Value("\xf0\x9f\x98\x80 \xe2\x82\xac \xf4\x8f\xbf\xbf"),
      Value(std::string(70000, 'z')),
      Value(ByteList{}),
      Value(ByteList(65537, 0xab)),
      Value(Int32List{}),
      Value(Int32List{std::numeric_limits<std::int32_t>::min(), 0, std::numeric_limits<std::int32_t>::max()}),
      Value(Int64List{std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}),
      Value(big_int64),
      Value(DoubleList{}),
      Value(DoubleList{-kInf, -0.0, 1e-300, kInf}),
      Value(List{}),
      Value(Map{}),
      Value(std::move(mixed)),
      Value(Map{{Value("dup"), Value(1.5)}, {Value("dup"), Value(false)}}),
      Value(Map{{Value(List{Value("list key")}), Value(Map{{Value(), Value(ByteList{1})}})}}),
      Value(List{Value(Map{{Value("a"), Value(List{Value(Int32List{1}), Value(), Value(DoubleList{2.0})})}}),
                 Value(Int64List{3}), Value(std::string(300, 'q'))}),
      NestedLists(kMaxNestingDepth),
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE("value #" + std::to_string(i));
    const ByteList encoded = EncodeValue(values[i]);
    const Decoded<Value> decoded = DecodeValue(encoded);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_TRUE(*decoded.value == values[i]);
    // The byte comparison also tells -0.0 from 0.0, which equality of doubles does not.
    EXPECT_EQ(EncodeValue(*decoded.value), encoded);
  }
}

// Bits are compared because a NaN is unequal to itself. The quiet bit is clear in this pattern, so
// a step that quieted the NaN would show up as 0x7ffc000000000123.
TEST(ChannelCodec, KeepsNanBitsExactly) {
  const std::uint64_t payload = 0x7ff4000000000123u;  // signalling NaN with a payload
  const ByteList encoded = EncodeValue(Value(DoubleList{std::bit_cast<double>(payload)}));
  const Decoded<Value> decoded = DecodeValue(encoded);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  const DoubleList* list = decoded.value->As<DoubleList>();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(std::bit_cast<std::uint64_t>((*list)[0]), payload);
}

// Other encoders may use a longer size prefix than needed or leave garbage
// in padding; neither changes the value.
TEST(ChannelCodec, AcceptsNonCanonicalButValidInput) {
  // Only decoding is checked: encoding the results again gives shorter or zero-padded bytes, not
  // these. The first two rows spend three and five bytes on the size 1, where one would do.
  const std::vector<std::pair<Bytes, Value>> cases = {
      {{7, 254, 1, 0, 'a'}, Value("a")},
      {{7, 255, 1, 0, 0, 0, 'a'}, Value("a")},
      {{6, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x11, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}, Value(1.0)},
      {{8, 254, 0, 0}, Value(ByteList{})},
  };
  for (const auto& [bytes, expected] : cases) {
    SCOPED_TRACE(Hex(bytes));
    const Decoded<Value> decoded = DecodeValue(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(*decoded.value, expected);
  }
}

TEST(ChannelCodec, AcceptsUtf8AtTheEdgesOfValidity) {
  // Several of these have a rejected neighbour in the malformed table: ed 9f bf passes and ed a0
  // 80 fails, f4 8f bf bf passes and f4 90 80 80 fails.
  const std::vector<std::string> texts = {
      "\x7f",              // last one-byte
      "\xc2\x80",          // first two-byte
      "\xdf\xbf",          // last two-byte
      "\xe0\xa0\x80",      // first three-byte
      "\xed\x9f\xbf",      // just below the surrogates
      "\xee\x80\x80",      // just above the surrogates
      "\xef\xbf\xbf",      // U+FFFF
      "\xf0\x90\x80\x80",  // first four-byte
      "\xf4\x8f\xbf\xbf",  // U+10FFFF
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(Hex(Bytes(text.begin(), text.end())));
    const Decoded<Value> decoded = DecodeValue(EncodeValue(Value(text)));
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(*decoded.value, Value(text));
  }
}

struct ErrorCase {
  const char* name;
  Bytes bytes;
  // Compared as a whole, so a change to the wording or the offset of a message must be made here
  // as well.
  std::string error;
};

// Offsets tell what was being read. An unknown type points at its tag, a truncated number at its
// first missing or incomplete field, a bad count at the first element after prefix and padding,
// and bad UTF-8 at the start of the faulty sequence.
TEST(ChannelCodec, RejectsMalformedInputWithTheReason) {
  // A count is held against the bytes left, at one byte or more per list element and two per map
  // entry: 2 entries need 4 bytes, so 3 left is an error. The nesting rows fail at the 65th level,
  // at offset 64 * 2 = 128 for lists and 64 * 3 = 192 for maps. Their texts spell out 64, so they
  // must change along with kMaxNestingDepth.
  const std::vector<ErrorCase> cases = {
      {"empty input", {}, "missing value at offset 0"},
      {"unknown type", {15}, "unknown type 15 at offset 0"},
      {"unknown type 255 inside a list", {12, 1, 255}, "unknown type 255 at offset 2"},
      {"big integer text", {5, 1, '1'}, "unsupported type 5 (big integer text) at offset 0"},
      {"float32 list", {14, 0, 0, 0}, "unsupported type 14 (float32 list) at offset 0"},
      {"truncated int32", {3, 1, 2, 3}, "truncated int32 at offset 1"},
      {"truncated int64", {4, 1, 2, 3, 4, 5, 6, 7}, "truncated int64 at offset 1"},
      {"truncated float64 padding", {6, 0, 0}, "truncated padding at offset 1"},
      {"truncated float64", {6, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "truncated float64 at offset 8"},
      {"missing size", {7}, "truncated size at offset 1"},
      {"size 254 without its uint16", {7, 254, 1}, "truncated size at offset 1"},
      {"size 255 without its uint32", {8, 255, 1, 0, 0}, "truncated size at offset 1"},
      {"string past the end", {7, 5, 'a'}, "string of 5 bytes exceeds the 1 bytes left at offset 2"},
      {"byte list past the end", {8, 2, 1}, "byte list of 2 bytes exceeds the 1 bytes left at offset 2"},
      {"huge list count", {12, 255, 0xff, 0xff, 0xff, 0xff, 0},
       "list of 4294967295 elements exceeds the 1 bytes left at offset 6"},
      {"map needs two bytes per entry", {13, 2, 0, 0, 0},
       "map of 2 elements exceeds the 3 bytes left at offset 2"},
      {"int32 list counted after padding", {9, 2, 0, 0, 1, 0, 0, 0, 2, 0, 0},
       "int32 list of 2 elements exceeds the 7 bytes left at offset 4"},
      {"huge int64 list", {10, 255, 0xff, 0xff, 0xff, 0x1f, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8},
       "int64 list of 536870911 elements exceeds the 8 bytes left at offset 8"},
      {"float64 list without its padding", {11, 1, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f},
       "float64 list of 1 elements exceeds the 2 bytes left at offset 8"},
      {"list shorter than its count", {12, 3, 0, 0}, "list of 3 elements exceeds the 2 bytes left at offset 2"},
      {"list element missing", {12, 2, 12, 1, 0}, "missing value at offset 5"},
      {"map value missing", {13, 2, 0, 0, 12, 1, 0}, "missing value at offset 7"},
      {"trailing bytes", {0, 0}, "trailing bytes at offset 1"},
      {"trailing padding", {1, 0, 0, 0}, "trailing bytes at offset 1"},
      {"overlong two-byte", {7, 2, 0xc0, 0xaf}, "invalid UTF-8 in string at offset 2"},
      {"overlong three-byte", {7, 3, 0xe0, 0x80, 0xaf}, "invalid UTF-8 in string at offset 2"},
      {"overlong four-byte", {7, 4, 0xf0, 0x80, 0x80, 0xaf}, "invalid UTF-8 in string at offset 2"},
      {"high surrogate", {7, 4, 'a', 0xed, 0xa0, 0x80}, "invalid UTF-8 in string at offset 3"},
      {"low surrogate", {7, 3, 0xed, 0xbf, 0xbf}, "invalid UTF-8 in string at offset 2"},
      {"above U+10FFFF", {7, 4, 0xf4, 0x90, 0x80, 0x80}, "invalid UTF-8 in string at offset 2"},
      {"lead byte F5", {7, 4, 0xf5, 0x80, 0x80, 0x80}, "invalid UTF-8 in string at offset 2"},
      {"lone continuation", {7, 2, 'a', 0x80}, "invalid UTF-8 in string at offset 3"},
      {"sequence cut by the size", {12, 2, 7, 2, 0xe2, 0x82, 0}, "invalid UTF-8 in string at offset 4"},
      {"bad continuation", {7, 3, 0xe2, 0x28, 0xa1}, "invalid UTF-8 in string at offset 2"},
      {"map key with bad UTF-8", {13, 1, 7, 1, 0xff, 0}, "invalid UTF-8 in string at offset 4"},
      {"nesting 65 deep", NestedListBytes(kMaxNestingDepth + 1), "nesting deeper than 64 at offset 128"},
      {"map nesting 65 deep", NestedMapBytes(kMaxNestingDepth + 1),
       "nesting deeper than 64 at offset 192"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded<Value> decoded = DecodeValue(c.bytes);
    EXPECT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error, c.error);
  }
}

// The accepting side of the limit: 64 lists pass, and the null inside the innermost one does not
// count as a level.
TEST(ChannelCodec, AcceptsExactlyTheMaximumNesting) {
  const Decoded<Value> decoded = DecodeValue(NestedListBytes(kMaxNestingDepth));
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  EXPECT_EQ(*decoded.value, NestedLists(kMaxNestingDepth));
}

TEST(ChannelCodec, DecodeValueAtReadsOneValueAndMovesOnlyOnSuccess) {
  // A float64 at offset 2 of the buffer is aligned to the buffer start, not to the value start.
  const Bytes buffer = {1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f, 3};
  // Skips the leading true. The float64 tag is at 1, padding fills 2 to 7 and the number fills 8
  // to 15, which leaves the offset at 16.
  std::size_t offset = 1;
  const Decoded<Value> first = DecodeValueAt(buffer, offset);
  ASSERT_TRUE(first.ok()) << first.error;
  EXPECT_EQ(*first.value, Value(1.0));
  EXPECT_EQ(offset, 16u);

  // The tag at 16 is the last byte, so the int32 is missing from 17 on. The message names 17 while
  // the caller's offset stays on the tag.
  const Decoded<Value> truncated = DecodeValueAt(buffer, offset);
  EXPECT_EQ(truncated.error, "truncated int32 at offset 17");
  EXPECT_EQ(offset, 16u);

  // The buffer has 17 bytes, so 18 lies beyond even the end position and must give an error rather
  // than a read.
  std::size_t past_end = buffer.size() + 1;
  EXPECT_FALSE(DecodeValueAt(buffer, past_end).ok());
}

TEST(ChannelCodec, AppendEncodedValueAlignsAgainstTheWholeBuffer) {
  // With three bytes already there, the tag lands at 3 and the count at 4, so three zeros move the
  // element to 8. Counting from the value's own start would give only two.
  ByteList out = {0xaa, 0xbb, 0xcc};
  AppendEncodedValue(Value(Int32List{1}), out);
  EXPECT_EQ(Hex(out), Hex(Bytes{0xaa, 0xbb, 0xcc, 9, 1, 0, 0, 0, 1, 0, 0, 0}));
}

}  // namespace
}  // namespace orvantis::channel
