/*
 * Pins the text form of the diagnostic enums in both directions. One template walks a list of
 * names and takes each position as the enum's numeric value, so reordering, removing or renaming
 * an enumerator fails the test of its enum. A last test feeds near misses to the parser and
 * expects no value.
 */
#include "app/core/diagnostics/diagnostic_enums.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace orvantis {
namespace {

// The names are the records' wire format: every value in declaration order,
// and nothing past the last one.
template <typename E>
void expectNames(const std::vector<std::string_view>& expected) {
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto value = static_cast<E>(i);
    EXPECT_EQ(toText(value), expected[i]);
    EXPECT_EQ(fromText<E>(expected[i]), value) << expected[i];
  }
  // The list length is the first number past the last name: for the three severities it is 3. An
  // enumerator that gets a name at the end of its enum but not in the list shows up here.
  EXPECT_EQ(toText(static_cast<E>(expected.size())), "");
  // Below the range if the underlying type is signed, far past its end if unsigned; the text must
  // be empty either way.
  EXPECT_EQ(toText(static_cast<E>(-1)), "");
}

TEST(DiagnosticEnums, SourceNames) {
  expectNames<DiagnosticSource>(
      {"framework", "async", "api", "vpn", "native", "storage", "telemetry", "forms", "updater"});
}

TEST(DiagnosticEnums, CodeNames) {
  expectNames<DiagnosticCode>({"started", "succeeded", "failed", "stopped", "degraded", "recovered",
                               "timeout", "rejected"});
}

TEST(DiagnosticEnums, StageNames) {
  expectNames<DiagnosticStage>({"operation", "startup", "request", "refresh", "connect",
                                "disconnect", "read", "write", "migrate", "delete", "health"});
  // delete is a keyword, so the enumerator needs the underscore, but the written text must not
  // have it.
  EXPECT_EQ(toText(DiagnosticStage::delete_), "delete");
}

TEST(DiagnosticEnums, SeverityNames) {
  expectNames<DiagnosticSeverity>({"info", "warning", "error"});
}

TEST(DiagnosticEnums, ActionNames) {
  expectNames<DiagnosticAction>({"unknown", "login", "register", "session", "refresh", "logout",
                                 "emailChange", "emailRequest", "emailConfirm", "recoveryRequest",
                                 "recoveryConfirm", "subscription", "devices", "notifications",
                                 "tester", "sealedAuth", "appsCatalog", "tunnelProbe"});
  EXPECT_EQ(toText(DiagnosticAction::register_), "register");
}

TEST(DiagnosticEnums, RouteNames) { expectNames<DiagnosticRoute>({"unknown", "direct", "cdn"}); }

TEST(DiagnosticEnums, PersistenceNames) {
  expectNames<DiagnosticPersistence>({"setup", "retention", "write"});
}

TEST(DiagnosticEnums, OnlyExactNamesParse) {
  // toText gives empty text for values out of range, so empty text must not parse back into a
  // value.
  for (const std::string_view text :
       {"", "Failed", "failed ", "delete_", "register_", "emailchange", "0"}) {
    EXPECT_FALSE(fromText<DiagnosticCode>(text).has_value()) << text;
    EXPECT_FALSE(fromText<DiagnosticStage>(text).has_value()) << text;
    EXPECT_FALSE(fromText<DiagnosticAction>(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace orvantis
