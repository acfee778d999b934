// Block lists in hosts format: which lines give names, and which fail the list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/adblock/adblock_errors.h"
#include "app/core/adblock/adblock_hosts_source.h"

namespace orvantis::adblock {
namespace {

using Names = std::vector<std::string>;

// Feeds hosts-format text to parseAdBlockHosts and checks the names it returns or the exact error
// it throws. Good text gives normalized names, sorted and without duplicates; one bad line, name
// or limit fails the whole list, with no partial result. The byte limit is passed by each caller,
// while the entry limit is a constant that Numbered is used to reach.
TEST(ParseAdBlockHosts, ReadsTheNamesOfEveryLine) {
  const struct {
    const char* what;
    std::string text;
    Names names;
  } rows[] = {
      {"each sink address",
       "0.0.0.0 a.example\n127.0.0.1 b.example\n::1 c.example\n",
       {"a.example", "b.example", "c.example"}},
      {"several names on a line, runs of spaces and tabs",
       "0.0.0.0 \t a.example   B.Example\t\tc.example.",
       {"a.example", "b.example", "c.example"}},
      {"comments, blank lines, carriage returns",
       "# header\r\n\r\n   \n0.0.0.0 a.example # trailing\r\n#0.0.0.0 hidden.example\n",
       {"a.example"}},
      {"the machine's own names are left out",
       "127.0.0.1 localhost localhost.localdomain\n::1 ip6-localhost ip6-loopback LOCALHOST\n0.0.0.0 a.example",
       {"a.example"}},
      {"duplicates count once, sorted", "0.0.0.0 b.example a.example\n0.0.0.0 B.EXAMPLE\n", {"a.example", "b.example"}},
      {"no final line feed", "0.0.0.0 a.example", {"a.example"}},
  };
  // A limit of 1000 bytes is far above these texts, so size plays no part in the results.
  for (const auto& row : rows) EXPECT_EQ(parseAdBlockHosts(row.text, 1000), row.names) << row.what;
}

// Gives count different names, one a line: a count of 2 gives n0.example and n1.example.
std::string Numbered(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += "0.0.0.0 n" + std::to_string(i) + ".example\n";
  return text;
}

TEST(ParseAdBlockHosts, FailsTheWholeListForAnyBadPart) {
  const std::string atEntryLimit = Numbered(kAdBlockEntryLimit);
  const struct {
    const char* what;
    std::string text;
    // The byte limit passed to the parser. The first row has 18 bytes with its line feed against a
    // limit of 17.
    std::int64_t limit;
    // The exact message, so that a row cannot pass by failing for another reason. A list with only
    // the machine's own names counts as empty because those are dropped first.
    const char* error;
  } rows[] = {
      {"one byte longer than the limit", "0.0.0.0 a.example\n", 17, "AdBlock source exceeds size limit"},
      {"a limit below one", "0.0.0.0 a.example", 0, "AdBlock source exceeds size limit"},
      {"an address alone", "0.0.0.0 a.example\n0.0.0.0\n", 1000, "Invalid AdBlock hosts source"},
      {"another address", "0.0.0.0 a.example\n10.0.0.1 b.example\n", 1000, "Invalid AdBlock hosts source"},
      {"a name without address", "a.example\n", 1000, "Invalid AdBlock hosts source"},
      {"adblock syntax", "||a.example^\n", 1000, "Invalid AdBlock hosts source"},
      {"an invalid name among good ones", "0.0.0.0 a.example bad_name.example\n", 1000, "Invalid AdBlock hostname"},
      {"only comments", "# nothing\n\n", 1000, "Empty AdBlock source"},
      {"only the machine's own names", "127.0.0.1 localhost\n", 1000, "Empty AdBlock source"},
      {"one name past the entry limit", atEntryLimit + "0.0.0.0 one-more.example\n", 1 << 22,
       "AdBlock source exceeds entry limit"},
  };
  for (const auto& row : rows) {
    try {
      parseAdBlockHosts(row.text, row.limit);
      ADD_FAILURE() << "accepted: " << row.what;
    } catch (const AdBlockFormatError& error) {
      EXPECT_STREQ(error.what(), row.error) << row.what;
    }
  }
}

TEST(ParseAdBlockHosts, TakesTextOfExactlyTheLimitAndEntriesUpToTheirLimit) {
  // The text has 17 bytes without a line feed, so a size equal to the limit is accepted.
  EXPECT_EQ(parseAdBlockHosts("0.0.0.0 a.example", 17), Names{"a.example"});
  // The same name again does not count against the entry limit.
  const std::string full = Numbered(kAdBlockEntryLimit) + "0.0.0.0 n0.example\n";
  // The repeated n0.example adds a line but no entry, so the count stays exactly at the limit.
  EXPECT_EQ(parseAdBlockHosts(full, 1 << 22).size(), kAdBlockEntryLimit);
}

}  // namespace
}  // namespace orvantis::adblock
