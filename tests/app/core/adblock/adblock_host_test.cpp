// The one form names are compared in, and what is no host name.

#include <gtest/gtest.h>

#include <string>

#include "app/core/adblock/adblock_errors.h"
#include "app/core/adblock/adblock_host.h"

namespace orvantis::adblock {
namespace {

TEST(NormalizeAdBlockHost, GivesTheOneFormOfAName) {
  const struct {
    std::string in;
    std::string out;
  } rows[] = {
      {"ads.example.com", "ads.example.com"},
      {"  \tAds.EXAMPLE.com \r\n", "ads.example.com"},
      {"example.com.", "example.com"},  // one trailing dot of a fully qualified name
      {"1.example", "1.example"},       // digits alone are a label
      {"123.456.789.example", "123.456.789.example"},
      {"a-b.c-d.example", "a-b.c-d.example"},
      {std::string(63, 'a') + ".example", std::string(63, 'a') + ".example"},
      // 253 characters: the longest name.
      {std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." + std::string(61, 'd'),
       std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." + std::string(61, 'd')},
  };
  for (const auto& row : rows) EXPECT_EQ(normalizeAdBlockHost(row.in), row.out) << row.in;
}

TEST(NormalizeAdBlockHost, RefusesWhatIsNoHostName) {
  const std::string rows[] = {
      "",
      "   ",
      "localhost",                        // one label
      "example.com..",                    // only one trailing dot is dropped
      ".example.com",                     // empty label
      "ads..example.com",                 // empty label
      "-ads.example.com",                 // hyphen first
      "ads-.example.com",                 // hyphen last
      "ads_1.example.com",                // underscore
      "ads example.com",                  // inner space
      "ad\xc3\xa9.example",               // not ASCII
      "192.168.0.1",                      // every label digits: an address
      "1.2",                              // every label digits
      std::string(64, 'a') + ".example",  // label of 64
      // 254 characters.
      std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." + std::string(62, 'd'),
      "*.example.com",
      "https://example.com",
  };
  for (const std::string& row : rows) {
    try {
      normalizeAdBlockHost(row);
      ADD_FAILURE() << "accepted " << row;
    } catch (const AdBlockFormatError& error) {
      EXPECT_STREQ(error.what(), "Invalid AdBlock hostname") << row;
    }
  }
}

}  // namespace
}  // namespace orvantis::adblock
