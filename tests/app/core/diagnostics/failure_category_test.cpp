/*
 * Checks how an exception_ptr becomes one category name fit for a record, which names are accepted
 * as categories, and which throw sites are read from a chain of nested exceptions. Small helpers
 * build the inputs: program errors of a given kind, chains of wrappers, system errors by
 * condition, and whatever a library call throws. The tables feed these to failureCategory and
 * compare the name it returns.
 */
#include "app/core/diagnostics/failure_category.h"

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <functional>
#include <future>
#include <ios>
#include <new>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "app/core/diagnostics/diagnostic_error.h"
#include "tests/app/core/diagnostics/diagnostic_test_support.h"

namespace orvantis {
namespace {

using testing::OwnError;
using testing::thrown;
using testing::wrapping;

// A null `error` is a valid input and means that nothing was thrown.
struct Case {
  const char* name;
  std::exception_ptr error;
  const char* category;
};

// Returns what the action threw, or null if it threw nothing. Null is named "none", which no case
// built with this helper expects, so an action that stops throwing fails its case.
template <typename F>
std::exception_ptr raisedBy(F action) {
  try {
    action();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

std::exception_ptr own(FailureClass kind) { return thrown(OwnError(kind)); }

std::exception_ptr plain(FailureCategory category) { return own(FailureClass::plain(category)); }

// `levels` errors that let their cause decide, around `innermost`.
std::exception_ptr causeChain(int levels, std::exception_ptr innermost) {
  // Each round wraps the result of the round before, so the last wrapper is the outermost and zero
  // levels give `innermost` back.
  for (int i = 0; i < levels; ++i) innermost = wrapping(FailureClass::ofCause(), innermost);
  return innermost;
}

// The message is private text, so the category has to come from the error code alone.
std::exception_ptr systemError(std::errc condition) {
  return thrown(std::system_error(std::make_error_code(condition), testing::kPrivateText));
}

// A status from 100 to 599 is named directly. Outside that range, as with 0, 99 or 600, the nested
// cause decides, and without a cause the result is "failure".
TEST(FailureCategory, ProgramErrorsNameTheirKind) {
  const std::exception_ptr socket = plain(FailureCategory::socket);
  // A cookie error puts its prefix before the category of its cause. A cause with a status is
  // reduced to "failure", so http_503 does not follow the prefix. A missing cause reads as "none"
  // after the prefix, but as "failure" for an error that leaves the decision to its cause.
  const std::vector<Case> cases = {
      {"no error", nullptr, "none"},
      {"plain", socket, "socket"},
      {"plain format", plain(FailureCategory::format), "format"},
      {"status 503", own(FailureClass::httpStatus(503)), "http_503"},
      {"lowest status", own(FailureClass::httpStatus(100)), "http_100"},
      {"highest status", own(FailureClass::httpStatus(599)), "http_599"},
      {"no status falls to the cause", wrapping(FailureClass::httpStatus(0), socket), "socket"},
      {"status 600 falls to the cause",
       wrapping(FailureClass::httpStatus(600), plain(FailureCategory::timeout)), "timeout"},
      {"status 99 without cause", own(FailureClass::httpStatus(99)), "failure"},
      {"cookie load of a socket error", wrapping(FailureClass::cookieRead(), socket),
       "cookie_read_socket"},
      {"cookie save of a file error",
       wrapping(FailureClass::cookieWrite(), thrown(std::filesystem::filesystem_error(
                                                 "x", std::make_error_code(std::errc::io_error)))),
       "cookie_write_filesystem"},
      {"cookie load of an unrecognised error",
       wrapping(FailureClass::cookieRead(), thrown(std::runtime_error("x"))),
       "cookie_read_failure"},
      {"cookie save of a status error",
       wrapping(FailureClass::cookieWrite(), own(FailureClass::httpStatus(503))),
       "cookie_write_failure"},
      {"cookie load without cause", own(FailureClass::cookieRead()), "cookie_read_none"},
      {"cause decides", wrapping(FailureClass::ofCause(), thrown(std::invalid_argument("x"))),
       "argument"},
      {"cause missing", own(FailureClass::ofCause()), "failure"},
      {"three wrappers deep", causeChain(3, socket), "socket"},
      {"four wrappers deep", causeChain(4, socket), "failure"},
      {"cookie at the depth limit", causeChain(3, wrapping(FailureClass::cookieRead(), socket)),
       "cookie_read_failure"},
  };
  // The last rows fix the depth limit. Through three wrappers socket is still found; with a fourth
  // the search gives up and says "failure". Three wrappers around a cookie error still reach its
  // prefix, but the socket error inside it is one step too deep, hence cookie_read_failure.
  for (const Case& c : cases) EXPECT_EQ(failureCategory(c.error), c.category) << c.name;
}

TEST(FailureCategory, StandardErrorsByKind) {
  // Derived types must be told apart before their bases. filesystem_error and ios_base::failure
  // are system_errors, yet the stream failure carries no file condition to judge by.
  // overflow_error is a runtime_error, and out_of_range, invalid_argument, length_error and
  // future_error are logic_errors, while the two bases themselves give only "failure". Many cases
  // run the real library call, so they cover the type it throws in practice.
  const std::vector<Case> cases = {
      {"filesystem_error",
       thrown(std::filesystem::filesystem_error(
           "x", std::make_error_code(std::errc::no_such_file_or_directory))),
       "filesystem"},
      {"ios failure", thrown(std::ios_base::failure("x")), "filesystem"},
      {"timed out", systemError(std::errc::timed_out), "timeout"},
      {"refused", systemError(std::errc::connection_refused), "socket"},
      {"unreachable", systemError(std::errc::network_unreachable), "socket"},
      {"missing file", systemError(std::errc::no_such_file_or_directory), "filesystem"},
      {"not supported", systemError(std::errc::operation_not_supported), "unsupported"},
      {"deadlock", systemError(std::errc::resource_deadlock_would_occur), "concurrent"},
      {"bad argument", systemError(std::errc::invalid_argument), "argument"},
      {"interrupted", systemError(std::errc::interrupted), "failure"},
      {"future", thrown(std::future_error(std::future_errc::broken_promise)), "state"},
      {"json syntax", raisedBy([] { [[maybe_unused]] auto json = nlohmann::json::parse("{"); }),
       "format"},
      {"regex", raisedBy([] { std::regex pattern("("); }), "format"},
      {"json type", raisedBy([] { (void)nlohmann::json(1).get<std::string>(); }), "type"},
      {"json range", raisedBy([] { (void)nlohmann::json::array().at(3); }), "argument"},
      {"any cast", raisedBy([] { (void)std::any_cast<int>(std::any()); }), "type"},
      {"variant", raisedBy([] { (void)std::get<int>(std::variant<int, char>('x')); }), "type"},
      {"empty optional", raisedBy([] { (void)std::optional<int>().value(); }), "state"},
      {"empty function", raisedBy([] { std::function<void()>()(); }), "state"},
      {"invalid_argument", thrown(std::invalid_argument("x")), "argument"},
      {"out_of_range", raisedBy([] { (void)std::vector<int>().at(1); }), "argument"},
      {"length_error", thrown(std::length_error("x")), "argument"},
      {"overflow_error", thrown(std::overflow_error("x")), "argument"},
      {"runtime_error", thrown(std::runtime_error("x")), "failure"},
      {"logic_error", thrown(std::logic_error("x")), "failure"},
      {"bad_alloc", thrown(std::bad_alloc()), "failure"},
      {"not an exception", thrown(42), "failure"},
      {"standard error around a program error", raisedBy([] {
         // A standard error on the outside is judged by its own type; the socket error nested
         // inside it does not change the result.
         try {
           throw OwnError(FailureClass::plain(FailureCategory::socket));
         } catch (...) {
           std::throw_with_nested(std::runtime_error("x"));
         }
       }),
       "failure"},
  };
  for (const Case& c : cases) EXPECT_EQ(failureCategory(c.error), c.category) << c.name;
}

TEST(FailureCategory, SafeCategories) {
  // Plain "http" passes without a status, and http_100 and http_599 are the two ends of the
  // accepted range.
  for (const char* text :
       {"none", "timeout", "format", "state", "tls", "socket", "filesystem", "type", "argument",
        "unsupported", "http", "concurrent", "failure", "http_100", "http_404", "http_599",
        "cookie_read_socket", "cookie_write_none", "cookie_write_failure"}) {
    EXPECT_TRUE(isSafeFailureCategory(text)) << text;
  }
  // A status needs exactly three digits from 100 to 599. A cookie prefix needs one plain category
  // after it, neither a status nor a second cookie name, which matches what failureCategory
  // produces.
  for (const char* text :
       {"", "Socket", "socket ", "oops", "http_", "http_600", "http_099", "http_50", "http_5031",
        "http_5a3", "cookie_read_", "cookie_read_oops", "cookie_read_http_503",
        "cookie_write_cookie_read_socket", "connection refused by 10.0.0.1"}) {
    EXPECT_FALSE(isSafeFailureCategory(text)) << text;
  }
}

TEST(ThrowSites, InnermostFirstAndOnlyProgramErrors) {
  // The location is taken here and handed over, so the test knows which line to expect for each
  // error.
  const auto innerAt = std::source_location::current();
  const std::exception_ptr inner = thrown(OwnError(FailureClass::ofCause(), innerAt));
  const auto outerAt = std::source_location::current();
  // wrapping() takes no location, so the nesting is written out here in order to pass outerAt.
  const std::exception_ptr outer = [&] {
    try {
      std::rethrow_exception(inner);
    } catch (...) {
      try {
        std::throw_with_nested(OwnError(FailureClass::ofCause(), outerAt));
      } catch (...) {
        return std::current_exception();
      }
    }
  }();

  const std::vector<DiagnosticLocation> sites = throwSites(outer);
  ASSERT_EQ(sites.size(), 2u);
  // The outer error is passed in, but the inner one's site comes first, so the list starts where
  // the trouble began.
  EXPECT_EQ(sites[0].line, innerAt.line());
  EXPECT_EQ(sites[1].line, outerAt.line());
  EXPECT_EQ(sites[0].file, innerAt.file_name());

  // Unlike failureCategory, throwSites looks through a standard error on the outside. The
  // runtime_error adds no site of its own, and the program error inside still gives one.
  const std::exception_ptr standardAround = [&] {
    try {
      std::rethrow_exception(inner);
    } catch (...) {
      try {
        std::throw_with_nested(std::runtime_error("x"));
      } catch (...) {
        return std::current_exception();
      }
    }
  }();
  ASSERT_EQ(throwSites(standardAround).size(), 1u);
  EXPECT_EQ(throwSites(standardAround)[0].line, innerAt.line());

  // A standard exception carries no location and null has no chain; both give an empty list.
  EXPECT_TRUE(throwSites(thrown(std::runtime_error("x"))).empty());
  EXPECT_TRUE(throwSites(nullptr).empty());
}

}  // namespace
}  // namespace orvantis
