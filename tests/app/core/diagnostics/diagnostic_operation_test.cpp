/*
 * Checks that new operations get distinct incident ids and that an id is exactly 24 lowercase hex
 * digits.
 */
#include "app/core/diagnostics/diagnostic_operation.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orvantis {
namespace {

TEST(DiagnosticOperation, IncidentsAreFreshTwentyFourHexDigits) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const DiagnosticOperation operation;
    EXPECT_TRUE(isIncident(operation.incident())) << operation.incident();
    seen.insert(operation.incident());
  }
  // A set drops duplicates, so one repeated id would leave fewer than 1000.
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(DiagnosticOperation, IncidentForm) {
  EXPECT_TRUE(isIncident("0123456789abcdef01234567"));
  // After the empty text: upper case, 23 digits, 25 digits, a g, a space inside.
  for (const char* text :
       {"", "0123456789ABCDEF01234567", "0123456789abcdef0123456", "0123456789abcdef012345678",
        "0123456789abcdef0123456g", "0123456789abcdef 1234567"}) {
    EXPECT_FALSE(isIncident(text)) << text;
  }
}

}  // namespace
}  // namespace orvantis
