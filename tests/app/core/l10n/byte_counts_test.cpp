// Amounts of data: each unit begins exactly at its power of 1024.

#include <gtest/gtest.h>

#include "app/core/l10n/byte_counts.h"

namespace orvantis::l10n {
namespace {

TEST(ByteCountTest, EachUnitStartsAtItsPowerOf1024) {
  struct Case {
    std::int64_t bytes;
    const char* english;
    const char* russian;
  } cases[] = {
      {0, "0 B", "0 Б"},
      {1023, "1023 B", "1023 Б"},
      {1024, "1.0 KB", "1.0 КБ"},
      {(1 << 20) - 1, "1024.0 KB", "1024.0 КБ"},
      {1 << 20, "1.0 MB", "1.0 МБ"},
      {(1 << 30) - 1, "1024.0 MB", "1024.0 МБ"},
      {1 << 30, "1.00 GB", "1.00 ГБ"},
      {5LL << 40, "5120.00 GB", "5120.00 ГБ"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(byteCount(c.bytes, L::of(Language::english)), QString::fromUtf8(c.english)) << c.bytes;
    EXPECT_EQ(byteCount(c.bytes, L::of(Language::russian)), QString::fromUtf8(c.russian)) << c.bytes;
  }
}

TEST(ByteCountTest, GigabytesTakeOneDecimalFromOneGigabyteOn) {
  EXPECT_EQ(gigabytes(0), QStringLiteral("0.00"));
  EXPECT_EQ(gigabytes(1073741823), QStringLiteral("1.00"));
  EXPECT_EQ(gigabytes(1073741824), QStringLiteral("1.0"));
  EXPECT_EQ(gigabytes(5368709120), QStringLiteral("5.0"));
}

}  // namespace
}  // namespace orvantis::l10n
