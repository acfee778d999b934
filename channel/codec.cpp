/*
 * Turns channel values into tagged bytes and back. A value is one tag byte followed by its
 * payload; lists and maps contain complete values, so Writer::Write and Reader::ReadValue recurse
 * through them. Numbers are little-endian, and doubles and typed lists are padded to an alignment
 * counted from the start of the whole buffer, so both sides must count from the same start. Input
 * that breaks the format is not thrown: the first failure stops the reading and comes back as text
 * with its byte offset.
 */
#include "channel/codec.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>
#include <utility>

namespace orvantis::channel {
namespace {

// These numbers are the wire format itself, so changing one breaks the exchange with the peer. The
// big integer and float32 list tags are named only so that the reader can refuse them by name.
enum Tag : std::uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kBigInteger = 5,
  kFloat64 = 6,
  kString = 7,
  kByteList = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
  kFloat32List = 14,
};

// The two highest values of the size byte announce a wider count behind it, which leaves 0 to 253
// for counts stored in the byte itself.
constexpr std::uint8_t kSize16 = 254;
constexpr std::uint8_t kSize32 = 255;

// Lists and maps grow as their elements actually decode instead of trusting
// the declared count: a chain of nested lists that each claim "everything
// that is left" would otherwise reserve depth * input size up front.
constexpr std::size_t kMaxUpfrontReserve = 256;

// Appends to a buffer it does not own and never clears, so a value can follow bytes already there.
// Alignment then counts those earlier bytes too.
class Writer {
 public:
  explicit Writer(ByteList& out) : out_(out) {}

  void Write(const Value& value) {
    // The overload is picked by the type the value holds, so a new alternative in Value needs its
    // own WriteAlternative and a matching case in the reader.
    std::visit([this](const auto& v) { WriteAlternative(v); }, value.storage());
  }

 private:
  void WriteAlternative(std::monostate) { Byte(kNull); }
  void WriteAlternative(bool v) { Byte(v ? kTrue : kFalse); }
  void WriteAlternative(std::int32_t v) {
    Byte(kInt32);
    Little(static_cast<std::uint32_t>(v));
  }
  void WriteAlternative(std::int64_t v) {
    Byte(kInt64);
    Little(static_cast<std::uint64_t>(v));
  }
  void WriteAlternative(double v) {
    Byte(kFloat64);
    // Padding goes between tag and number. At the start of a buffer the tag takes byte 0, seven
    // zeros follow and the number fills bytes 8 to 15.
    Align(8);
    Little(std::bit_cast<std::uint64_t>(v));
  }
  void WriteAlternative(const std::string& v) {
    Byte(kString);
    Size(v.size());
    out_.insert(out_.end(), v.begin(), v.end());
  }
  void WriteAlternative(const ByteList& v) {
    Byte(kByteList);
    Size(v.size());
    out_.insert(out_.end(), v.begin(), v.end());
  }
  void WriteAlternative(const Int32List& v) {
    Byte(kInt32List);
    Size(v.size());
    // The padding comes after the size and is written even for an empty list, because the reader
    // skips it before it looks at the elements.
    Align(4);
    for (std::int32_t e : v) Little(static_cast<std::uint32_t>(e));
  }
  void WriteAlternative(const Int64List& v) {
    Byte(kInt64List);
    Size(v.size());
    Align(8);
    for (std::int64_t e : v) Little(static_cast<std::uint64_t>(e));
  }
  void WriteAlternative(const DoubleList& v) {
    Byte(kFloat64List);
    Size(v.size());
    Align(8);
    for (double e : v) Little(std::bit_cast<std::uint64_t>(e));
  }
  void WriteAlternative(const List& v) {
    Byte(kList);
    Size(v.size());
    for (const Value& e : v) Write(e);
  }
  void WriteAlternative(const Map& v) {
    Byte(kMap);
    Size(v.size());
    for (const MapEntry& e : v) {
      // Keys are written as full values with their own tag, so they are not limited to strings.
      // Entries keep the order they have in the map.
      Write(e.key);
      Write(e.value);
    }
  }

  void Byte(std::uint8_t b) { out_.push_back(b); }

  template <typename U>
  void Little(U v) {
    // Shifting instead of copying memory gives the same bytes on every host: the 16-bit number 300
    // (0x012C) becomes 2C 01.
    for (std::size_t i = 0; i < sizeof(U); ++i) {
      out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
  }

  // Uses the shortest form that fits: 253 is one byte, 300 becomes 254 2C 01 (the last two in
  // hex), and 70000 takes the marker 255 and four bytes.
  void Size(std::size_t n) {
    if (n < kSize16) {
      Byte(static_cast<std::uint8_t>(n));
    } else if (n <= 0xFFFF) {
      Byte(kSize16);
      Little(static_cast<std::uint16_t>(n));
    } else if (n <= 0xFFFFFFFFu) {
      Byte(kSize32);
      Little(static_cast<std::uint32_t>(n));
    } else {
      // The wire has no wider size; sending a truncated count would corrupt the peer.
      throw std::length_error("value too large for the channel wire format");
    }
  }

  void Align(std::size_t n) {
    while (out_.size() % n != 0) out_.push_back(0);
  }

  ByteList& out_;
};

// Offset of the first byte that breaks UTF-8 (RFC 3629: no overlongs, no
// surrogates, nothing above U+10FFFF), or npos when the text is valid.
std::size_t FindInvalidUtf8(const std::uint8_t* p, std::size_t n) {
  // Each lead byte sets the sequence length and the range allowed for the second byte, where the
  // special cases lie: after E0 it starts at A0 and after F0 at 90 to shut out overlongs, after ED
  // it ends at 9F to shut out surrogates, and after F4 at 8F to stay within U+10FFFF. Later bytes
  // need only be continuation bytes.
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c == 0xE0) {
      length = 3;
      low = 0xA0;
    } else if (c == 0xED) {
      length = 3;
      high = 0x9F;
    } else if (c >= 0xE1 && c <= 0xEF) {
      length = 3;
    } else if (c == 0xF0) {
      length = 4;
      low = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
      length = 4;
    } else if (c == 0xF4) {
      length = 4;
      high = 0x8F;
    } else {
      // Covers stray continuation bytes, C0 and C1, which could only start overlongs, and F5
      // upwards.
      return i;
    }
    // Checked before the bytes behind the lead are touched, so a sequence cut off at the end is
    // not read past it. The offset reported is that of the lead byte, also when a later byte is
    // the bad one.
    if (n - i < length) return i;
    if (p[i + 1] < low || p[i + 1] > high) return i;
    for (std::size_t k = 2; k < length; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return i;
    }
    i += length;
  }
  return std::string::npos;
}

// A cursor over bytes it does not own. Every read checks what is left before it moves `pos_`, so
// `pos_` never passes the end; that holds only if the starting position is within the bytes, which
// DecodeValueAt ensures.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, std::size_t pos) : bytes_(bytes), pos_(pos) {}

  bool ReadValue(Value& out, int depth) {
    // Remembers the tag's offset, since `pos_` has moved on by the time an unknown type or too
    // deep a nesting is reported.
    const std::size_t at = pos_;
    if (Left() == 0) return Fail("missing value", at);
    const std::uint8_t tag = bytes_[pos_++];
    switch (tag) {
      case kNull:
        out = Value();
        return true;
      case kTrue:
        out = Value(true);
        return true;
      case kFalse:
        out = Value(false);
        return true;
      case kInt32: {
        std::uint32_t v = 0;
        if (!ReadLittle(v, "int32")) return false;
        out = Value(static_cast<std::int32_t>(v));
        return true;
      }
      case kInt64: {
        std::uint64_t v = 0;
        if (!ReadLittle(v, "int64")) return false;
        out = Value(static_cast<std::int64_t>(v));
        return true;
      }
      case kFloat64: {
        std::uint64_t v = 0;
        if (!SkipPadding(8) || !ReadLittle(v, "float64")) return false;
        out = Value(std::bit_cast<double>(v));
        return true;
      }
      case kString:
        return ReadString(out);
      case kByteList: {
        std::size_t n = 0;
        if (!ReadSize(n) || !CheckCount(n, 1, "byte list", "bytes")) return false;
        ByteList bytes(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                       bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        out = Value(std::move(bytes));
        return true;
      }
      case kInt32List:
        return ReadTyped<std::int32_t, std::uint32_t>(
            out, "int32 list", [](std::uint32_t u) { return static_cast<std::int32_t>(u); });
      case kInt64List:
        return ReadTyped<std::int64_t, std::uint64_t>(
            out, "int64 list", [](std::uint64_t u) { return static_cast<std::int64_t>(u); });
      case kFloat64List:
        return ReadTyped<double, std::uint64_t>(
            out, "float64 list", [](std::uint64_t u) { return std::bit_cast<double>(u); });
      case kList:
        return ReadList(out, depth, at);
      case kMap:
        return ReadMap(out, depth, at);
      // Nothing on our side produces these, so they are refused rather than
      // guessed at; a float32 list would also not survive re-encoding as-is.
      case kBigInteger:
        return Fail("unsupported type 5 (big integer text)", at);
      case kFloat32List:
        return Fail("unsupported type 14 (float32 list)", at);
      default:
        return Fail("unknown type " + std::to_string(tag), at);
    }
  }

  std::size_t pos() const { return pos_; }
  std::string& error() { return error_; }

 private:
  std::size_t Left() const { return bytes_.size() - pos_; }

  bool Fail(const std::string& what, std::size_t at) {
    error_ = what + " at offset " + std::to_string(at);
    return false;
  }

  template <typename U>
  bool ReadLittle(U& v, const char* what) {
    // On failure neither `v` nor the position changes.
    if (Left() < sizeof(U)) return Fail(std::string("truncated ") + what, pos_);
    v = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i) {
      // Widened before the shift, because a lone byte would be promoted to int, which is too
      // narrow for shifts of up to 56 bits.
      v |= static_cast<U>(static_cast<U>(bytes_[pos_ + i]) << (8 * i));
    }
    pos_ += sizeof(U);
    return true;
  }

  bool ReadSize(std::size_t& n) {
    const std::size_t at = pos_;
    if (Left() == 0) return Fail("truncated size", at);
    const std::uint8_t first = bytes_[pos_++];
    if (first < kSize16) {
      n = first;
      return true;
    }
    if (first == kSize16) {
      std::uint16_t v = 0;
      // Replaces the message ReadLittle has just set, so that the error points at the size's first
      // byte.
      if (!ReadLittle(v, "size")) return Fail("truncated size", at);
      n = v;
      return true;
    }
    std::uint32_t v = 0;
    if (!ReadLittle(v, "size")) return Fail("truncated size", at);
    n = v;
    return true;
  }

  bool SkipPadding(std::size_t alignment) {
    // The outer remainder turns a full step into none: at position 5 with alignment 8 the padding
    // is 3, at position 8 it is 0 instead of 8.
    const std::size_t pad = (alignment - pos_ % alignment) % alignment;
    if (Left() < pad) return Fail("truncated padding", pos_);
    pos_ += pad;
    return true;
  }

  // Every element needs at least `unit` bytes, so a count the remaining bytes
  // cannot hold is refused before anything is allocated for it.
  bool CheckCount(std::size_t n, std::size_t unit, const char* what, const char* noun = "elements") {
    // Dividing what is left avoids the overflow that n * unit could run into. With 20 bytes left
    // and 8-byte elements, 20 / 8 = 2, so a count of 3 is refused.
    if (n > Left() / unit) {
      return Fail(std::string(what) + " of " + std::to_string(n) + " " + noun + " exceeds the " +
                      std::to_string(Left()) + " bytes left",
                  pos_);
    }
    return true;
  }

  bool ReadString(Value& out) {
    std::size_t n = 0;
    if (!ReadSize(n) || !CheckCount(n, 1, "string", "bytes")) return false;
    // Runs after the count check, which guarantees that `n` bytes are there. The result is
    // relative to the text, so `pos_` is added for the message.
    const std::size_t bad = FindInvalidUtf8(bytes_.data() + pos_, n);
    if (bad != std::string::npos) return Fail("invalid UTF-8 in string", pos_ + bad);
    std::string text(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    out = Value(std::move(text));
    return true;
  }

  template <typename T, typename U, typename Convert>
  bool ReadTyped(Value& out, const char* what, Convert convert) {
    std::size_t n = 0;
    // The order matters: the padding lies between size and elements, and the count may only be
    // held against the bytes left after it. Only then is the vector allocated in full.
    if (!ReadSize(n) || !SkipPadding(sizeof(U)) || !CheckCount(n, sizeof(U), what)) return false;
    std::vector<T> items(n);
    for (T& item : items) {
      U raw = 0;
      ReadLittle(raw, what);  // cannot fail: the count was checked above
      item = convert(raw);
    }
    out = Value(std::move(items));
    return true;
  }

  bool Deeper(int depth, std::size_t at) {
    // Limits the recursion, and so the stack, that hostile or broken input can demand. The
    // outermost container has depth 0, so kMaxNestingDepth containers may sit inside one another
    // and the next is refused; plain values do not count.
    if (depth >= kMaxNestingDepth) {
      return Fail("nesting deeper than " + std::to_string(kMaxNestingDepth), at);
    }
    return true;
  }

  bool ReadList(Value& out, int depth, std::size_t at) {
    std::size_t n = 0;
    // One byte is the least an element can take, a bare null or boolean tag.
    if (!Deeper(depth, at) || !ReadSize(n) || !CheckCount(n, 1, "list")) return false;
    List list;
    list.reserve(std::min(n, kMaxUpfrontReserve));
    for (std::size_t i = 0; i < n; ++i) {
      Value element;
      if (!ReadValue(element, depth + 1)) return false;
      list.push_back(std::move(element));
    }
    out = Value(std::move(list));
    return true;
  }

  bool ReadMap(Value& out, int depth, std::size_t at) {
    std::size_t n = 0;
    // An entry is a key and a value of at least one byte each, hence the unit of 2: with 5 bytes
    // left, at most 2 entries are accepted.
    if (!Deeper(depth, at) || !ReadSize(n) || !CheckCount(n, 2, "map")) return false;
    Map map;
    map.reserve(std::min(n, kMaxUpfrontReserve));
    for (std::size_t i = 0; i < n; ++i) {
      MapEntry entry;
      if (!ReadValue(entry.key, depth + 1) || !ReadValue(entry.value, depth + 1)) return false;
      // Entries are appended as they come, with no search for an equal key, so duplicates and
      // order are kept.
      map.push_back(std::move(entry));
    }
    out = Value(std::move(map));
    return true;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_;
  std::string error_;
};

}  // namespace

void AppendEncodedValue(const Value& value, ByteList& out) { Writer(out).Write(value); }

ByteList EncodeValue(const Value& value) {
  ByteList out;
  AppendEncodedValue(value, out);
  return out;
}

// Reads one value at `offset` and moves `offset` behind it, so calls can be chained over a buffer
// of several values. On failure `offset` stays put. Pass the whole buffer rather than a slice,
// because padding is computed from its first byte.
Decoded<Value> DecodeValueAt(std::span<const std::uint8_t> bytes, std::size_t& offset) {
  Decoded<Value> result;
  // An offset equal to the size passes and ends as "missing value"; a larger one would make the
  // reader's count of bytes left wrap around.
  if (offset > bytes.size()) {
    result.error = "offset " + std::to_string(offset) + " is past the end";
    return result;
  }
  Reader reader(bytes, offset);
  Value value;
  if (!reader.ReadValue(value, 0)) {
    result.error = std::move(reader.error());
    return result;
  }
  offset = reader.pos();
  result.value = std::move(value);
  return result;
}

Decoded<Value> DecodeValue(std::span<const std::uint8_t> bytes) {
  std::size_t offset = 0;
  Decoded<Value> result = DecodeValueAt(bytes, offset);
  // The bytes must hold exactly one value. Anything behind it turns the success into an error, and
  // the decoded value is dropped so that the result does not carry both.
  if (result.ok() && offset != bytes.size()) {
    result.value.reset();
    result.error = "trailing bytes at offset " + std::to_string(offset);
  }
  return result;
}

}  // namespace orvantis::channel
