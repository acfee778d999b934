/*
 * Converts between a time and the text of a record's `utc` field, refusing text that does not fit
 * exactly. Parsing goes strictly left to right: parseUtc and zoneOffset share one Reader, whose
 * position moves past each accepted piece, so the order of the calls is the grammar. The ranges of
 * date and clock are checked once the whole text is read, and the zone offset is then subtracted
 * to reach UTC.
 */
#include "app/core/diagnostics/utc_time.h"

#include <cstdio>

namespace orvantis {

namespace {

// Reads text from left to right; every step fails on anything unexpected.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Reads exactly count digits, or gives none and leaves the position where it was. A sign is not
  // a digit, so "-1" fails for a count of 2.
  std::optional<int> digits(std::size_t count) {
    if (text_.size() - at_ < count) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = text_[at_ + i];
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    at_ += count;
    return value;
  }

  bool take(std::string_view choices) {
    if (at_ < text_.size() && choices.find(text_[at_]) != std::string_view::npos) {
      ++at_;
      return true;
    }
    return false;
  }

  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool atEnd() const { return at_ == text_.size(); }

  // Microseconds of a fraction's digits; extra digits are read and dropped.
  std::optional<int> fraction() {
    int micros = 0;
    std::size_t count = 0;
    for (; !atEnd() && peek() >= '0' && peek() <= '9'; ++at_, ++count) {
      if (count < 6) micros = micros * 10 + (peek() - '0');
    }
    if (count == 0) return std::nullopt;
    // Scales a short fraction up to microseconds: ".5" reads 5 with count 1, and five steps make
    // it 500000.
    for (; count < 6; ++count) micros *= 10;
    return micros;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// Minutes east of UTC, or none for a malformed zone.
std::optional<int> zoneOffset(Reader& reader) {
  if (reader.take("Zz")) return 0;
  const char sign = reader.peek();
  if (!reader.take("+-")) return std::nullopt;
  const auto hours = reader.digits(2);
  if (!hours || *hours > 23) return std::nullopt;
  int minutes = 0;
  if (!reader.atEnd()) {
    // The colon is optional, so the result is ignored: "+05:30" and "+0530" both give 330.
    reader.take(":");
    const auto read = reader.digits(2);
    if (!read || *read > 59) return std::nullopt;
    minutes = *read;
  }
  const int offset = *hours * 60 + minutes;
  return sign == '-' ? -offset : offset;
}

}  // namespace

std::string formatUtc(UtcTime time) {
  using namespace std::chrono;
  // Rounds down, so a time before 1970 also gets the day it lies in and a clock part that is not
  // negative.
  const auto day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  const auto micros = clock.subseconds().count();
  char text[40];
  int length = std::snprintf(
      text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03d", static_cast<int>(date.year()),
      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
      static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
      static_cast<int>(clock.seconds().count()), static_cast<int>(micros / 1000));
  // 89000 micros end in ".089", 89001 in ".089001".
  if (micros % 1000 != 0) {
    length +=
        std::snprintf(text + length, sizeof text - length, "%03d", static_cast<int>(micros % 1000));
  }
  return std::string(text, length) + 'Z';
}

std::optional<UtcTime> parseUtc(std::string_view text) {
  using namespace std::chrono;
  Reader reader(text);
  const auto y = reader.digits(4);
  if (!y || !reader.take("-")) return std::nullopt;
  const auto mo = reader.digits(2);
  if (!mo || !reader.take("-")) return std::nullopt;
  const auto d = reader.digits(2);
  if (!d || !reader.take("Tt ")) return std::nullopt;
  const auto h = reader.digits(2);
  if (!h || !reader.take(":")) return std::nullopt;
  const auto mi = reader.digits(2);
  if (!mi || !reader.take(":")) return std::nullopt;
  const auto s = reader.digits(2);
  if (!s) return std::nullopt;
  int micros = 0;
  if (reader.take(".,")) {
    const auto read = reader.fraction();
    if (!read) return std::nullopt;
    micros = *read;
  }
  const auto offset = zoneOffset(reader);
  if (!offset || !reader.atEnd()) return std::nullopt;

  const year_month_day date{year{*y}, month{static_cast<unsigned>(*mo)},
                            day{static_cast<unsigned>(*d)}};
  // ok() refuses days the month lacks, such as 30 February; a leap second written as 60 is refused
  // too.
  if (!date.ok() || *h > 23 || *mi > 59 || *s > 59) return std::nullopt;
  // An offset east of UTC is taken off: 10:00+05:30 has offset 330, which gives 04:30Z; the sum
  // may cross into another day.
  return sys_days{date} + hours{*h} + minutes{*mi - *offset} + seconds{*s} + microseconds{micros};
}

}  // namespace orvantis
