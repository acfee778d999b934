// Counted nouns in both languages, across the boundaries of the Russian rules.

#include <gtest/gtest.h>

#include "app/core/l10n/plurals.h"

namespace orvantis::l10n {
namespace {

// English singular and plural come first, then the Russian forms as used after 1, 2 and 5.
constexpr NounForms kEntries{"entry", "entries", "вход", "входа", "входов"};

TEST(PluralsTest, CountsTakeTheFormTheirLanguageAsksFor) {
  struct Case {
    std::int64_t count;
    const char* english;
    const char* russian;
  };
  // Russian goes by the last digits: 21 and 101 take the form of 1, and 22 that of 2, but 11, 12,
  // 14, 111 and 112 take the form of 5. English uses the singular for 1 alone, hence "21 entries"
  // beside "21 вход".
  const Case cases[] = {
      {0, "0 entries", "0 входов"},     {1, "1 entry", "1 вход"},         {2, "2 entries", "2 входа"},
      {4, "4 entries", "4 входа"},      {5, "5 entries", "5 входов"},     {11, "11 entries", "11 входов"},
      {12, "12 entries", "12 входов"},  {14, "14 entries", "14 входов"},  {21, "21 entries", "21 вход"},
      {22, "22 entries", "22 входа"},   {25, "25 entries", "25 входов"},  {101, "101 entries", "101 вход"},
      {111, "111 entries", "111 входов"}, {112, "112 entries", "112 входов"}, {1001, "1001 entries", "1001 вход"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(counted(c.count, kEntries, false), QString::fromUtf8(c.english)) << c.count;
    EXPECT_EQ(counted(c.count, kEntries, true), QString::fromUtf8(c.russian)) << c.count;
  }
}

}  // namespace
}  // namespace orvantis::l10n
