/*
 * Checks the conversion between a StatusEvent and the list that represents it: five counters as
 * decimal text, the state as text, and the generation as an integer. ToValue builds that list and
 * ParseStatusEvent reads it back, giving nullopt for a shape it does not accept. Most parsing
 * tests take the valid list from EventWith and swap one element, so a changed outcome points at
 * that element. One test also passes the list through EncodeValue and DecodeValue.
 */
#include "channel/status_event.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "channel/codec.h"
#include "tests/channel/value_printer.h"

namespace orvantis::channel {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// A well-formed event list whose element `index` is replaced by `replacement`.
Value EventWith(std::size_t index, Value replacement) {
  // Unchanged, this list parses to counters 1 to 5, connected, generation 6. The counters sit at
  // indexes 0 to 4, the state at 5 and the generation at 6.
  List list = {Value("1"), Value("2"), Value("3"), Value("4"), Value("5"),
               Value(kStateConnected), Value(std::int64_t{6})};
  // The index is not checked and has to be 0 to 6.
  list[index] = std::move(replacement);
  return Value(std::move(list));
}

TEST(ChannelStatusEvent, BuildsTheSevenElementList) {
  // The int64 extremes show that counters are written out in full, sign included.
  const StatusEvent event{12, -3, 0, kMax, kMin, true, 9};
  const Value expected(List{Value("12"), Value("-3"), Value("0"), Value("9223372036854775807"),
                            Value("-9223372036854775808"), Value("CONNECTED"), Value(std::int64_t{9})});
  EXPECT_EQ(ToValue(event), expected);
  EXPECT_EQ(ToValue(IdleStatus(false, 4)),
            Value(List{Value("0"), Value("0"), Value("0"), Value("0"), Value("0"), Value("DISCONNECTED"),
                       Value(std::int64_t{4})}));
}

TEST(ChannelStatusEvent, SurvivesTheWire) {
  const std::vector<StatusEvent> events = {
      IdleStatus(true, 0),
      IdleStatus(false, kMax),
      {kMax, kMin, 1, -1, 1234567890123, false, kMin},
  };
  for (const StatusEvent& event : events) {
    // Equality after the full trip shows that the codec keeps the integer type and the text
    // exactly as the parser needs them.
    const Decoded<Value> decoded = DecodeValue(EncodeValue(ToValue(event)));
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(ParseStatusEvent(*decoded.value), event);
  }
}

TEST(ChannelStatusEvent, AcceptsA32BitGeneration) {
  // ToValue writes the generation as int64, but a Value keeps int32 as a separate type, so the
  // parser has to take both and widen the smaller one.
  const std::optional<StatusEvent> parsed = ParseStatusEvent(EventWith(6, Value(std::int32_t{-7})));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->generation, -7);
  EXPECT_EQ(*parsed, (StatusEvent{1, 2, 3, 4, 5, true, -7}));
}

TEST(ChannelStatusEvent, IgnoresElementsAfterTheSeventh) {
  List list = *EventWith(5, Value(kStateDisconnected)).As<List>();
  // The eighth element is a map, a type that none of the first seven uses, so its content can't
  // matter to the parser.
  list.push_back(Value(Map{{Value("future"), Value(true)}}));
  EXPECT_EQ(ParseStatusEvent(Value(list)), (StatusEvent{1, 2, 3, 4, 5, false, 6}));
}

TEST(ChannelStatusEvent, AcceptsUnusualButDecimalCounters) {
  // Leading zeros do not switch to octal, and both int64 limits are still in range. The text goes
  // to index 3, which is read back as uplinkTotal.
  const std::vector<std::pair<std::string, std::int64_t>> cases = {
      {"-0", 0}, {"007", 7}, {"-9223372036854775808", kMin}, {"9223372036854775807", kMax}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    const std::optional<StatusEvent> parsed = ParseStatusEvent(EventWith(3, Value(text)));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->uplinkTotal, expected);
  }
}

struct RejectCase {
  const char* name;
  Value value;
};

TEST(ChannelStatusEvent, RejectsOtherShapes) {
  // Each row breaks one rule of the accepted shape. The two out-of-range counters lie exactly one
  // past the int64 limits, so a parser that wraps or clamps would be caught.
  const std::vector<RejectCase> cases = {
      {"not a list", Value(Map{})},
      {"a typed list", Value(Int64List{1, 2, 3, 4, 5, 6, 7})},
      {"six elements", [] {
         List list = *EventWith(0, Value("1")).As<List>();
         list.pop_back();
         return Value(std::move(list));
       }()},
      {"counter as int", EventWith(0, Value(std::int64_t{1}))},
      {"counter empty", EventWith(1, Value(""))},
      {"counter with plus", EventWith(2, Value("+1"))},
      {"counter with space", EventWith(3, Value(" 1"))},
      {"counter with trailing text", EventWith(4, Value("1 "))},
      {"counter in hex", EventWith(0, Value("0x10"))},
      {"counter with a fraction", EventWith(0, Value("1.5"))},
      {"counter just a sign", EventWith(0, Value("-"))},
      {"counter above int64", EventWith(4, Value("9223372036854775808"))},
      {"counter below int64", EventWith(4, Value("-9223372036854775809"))},
      {"state in lower case", EventWith(5, Value("connected"))},
      {"state null", EventWith(5, Value())},
      {"generation as text", EventWith(6, Value("6"))},
      {"generation as float64", EventWith(6, Value(6.0))},
      {"generation null", EventWith(6, Value())},
  };
  for (const RejectCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseStatusEvent(c.value), std::nullopt);
  }
}

}  // namespace
}  // namespace orvantis::channel
