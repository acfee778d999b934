/*
 * Reduces an exception to a short name by rethrowing it and looking at its type. The program's own
 * errors state their form through failureClass(), which may send the search on to the exception
 * nested inside them; other exceptions are sorted by a chain of catch clauses, and system errors
 * further by their code. The search is recursive, with a depth that grows by one per nested error
 * and ends at kCauseDepthLimit. isSafeFailureCategory is the counterpart for text read back, so a
 * new form of name must be added to both.
 */
#include "app/core/diagnostics/failure_category.h"

#include <filesystem>
#include <functional>
#include <future>
#include <ios>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <stdexcept>
#include <system_error>
#include <typeinfo>
#include <variant>

#include "app/core/diagnostics/diagnostic_error.h"

namespace orvantis {

namespace {

constexpr std::string_view kHttpPrefix = "http_";
constexpr std::string_view kCookieReadPrefix = "cookie_read_";
constexpr std::string_view kCookieWritePrefix = "cookie_write_";

std::string named(FailureCategory category) { return std::string(toText(category)); }

bool isPlain(std::string_view text) { return fromText<FailureCategory>(text).has_value(); }

// Within this range a status has exactly three digits, the only length isSafeFailureCategory
// accepts.
bool isHttpStatus(int status) { return status >= 100 && status <= 599; }

// The category of the error nested inside this one. Without a nested error it is the plain
// failure, not `none`, because an error did occur.
std::string causeCategory(const DiagnosticError& own, int depth) {
  const auto* nested = dynamic_cast<const std::nested_exception*>(&own);
  return nested && nested->nested_ptr() ? failureCategory(nested->nested_ptr(), depth + 1)
                                        : named(FailureCategory::failure);
}

// Forms that need more than the error itself ask failureCategory about the nested one, which makes
// the two functions call each other; depth + 1 is what ends the recursion.
std::string ownCategory(const DiagnosticError& own, int depth) {
  const FailureClass kind = own.failureClass();
  switch (kind.form) {
    case FailureClass::Form::plain:
      return named(kind.category);
    case FailureClass::Form::httpStatus:
      // Status 404 gives "http_404". A number outside 100–599, such as 0, is no usable status, and
      // the nested cause decides instead.
      if (isHttpStatus(kind.status)) return std::string(kHttpPrefix) + std::to_string(kind.status);
      return causeCategory(own, depth);
    case FailureClass::Form::cookieRead:
    case FailureClass::Form::cookieWrite: {
      const auto* nested = dynamic_cast<const std::nested_exception*>(&own);
      std::string inner = failureCategory(nested ? nested->nested_ptr() : nullptr, depth + 1);
      // The prefix may only stand before a plain category. If a cookie write failed because of an
      // error that itself reads "http_503", that detail is given up and the plain failure follows
      // the prefix; otherwise isSafeFailureCategory would refuse the text.
      if (!isPlain(inner)) inner = named(FailureCategory::failure);
      const std::string_view prefix =
          kind.form == FailureClass::Form::cookieRead ? kCookieReadPrefix : kCookieWritePrefix;
      return std::string(prefix) + inner;
    }
    case FailureClass::Form::cause:
      break;
  }
  return causeCategory(own, depth);
}

// Error codes of the operating system, by what failed.
FailureCategory systemCategory(const std::error_code& code) {
  using std::errc;
  // Comparing an error_code with an errc goes through the code's own category, so a platform's
  // native code matches the portable condition it maps to.
  const auto any = [&code](std::initializer_list<errc> conditions) {
    for (const errc condition : conditions) {
      if (code == condition) return true;
    }
    return false;
  };
  // The first group with a match decides. A connection_reset fails this test and matches the next
  // one, giving socket; a condition in no group, such as not_enough_memory, falls through to
  // failure.
  if (any({errc::timed_out, errc::stream_timeout})) return FailureCategory::timeout;
  if (any({errc::connection_refused, errc::connection_reset, errc::connection_aborted,
           errc::network_down, errc::network_unreachable, errc::network_reset,
           errc::host_unreachable, errc::not_connected, errc::address_in_use,
           errc::address_not_available, errc::broken_pipe, errc::not_a_socket})) {
    return FailureCategory::socket;
  }
  if (any({errc::no_such_file_or_directory, errc::permission_denied, errc::file_exists,
           errc::is_a_directory, errc::not_a_directory, errc::directory_not_empty,
           errc::no_space_on_device, errc::read_only_file_system, errc::too_many_files_open,
           errc::filename_too_long, errc::io_error, errc::file_too_large})) {
    return FailureCategory::filesystem;
  }
  if (any({errc::not_supported, errc::operation_not_supported, errc::function_not_supported})) {
    return FailureCategory::unsupported;
  }
  if (any({errc::invalid_argument, errc::argument_out_of_domain, errc::result_out_of_range})) {
    return FailureCategory::argument;
  }
  if (any({errc::resource_deadlock_would_occur, errc::device_or_resource_busy})) {
    return FailureCategory::concurrent;
  }
  return FailureCategory::failure;
}

// The standard library's and the JSON parser's errors, by kind.
FailureCategory standardCategory(const std::exception_ptr& error) {
  // The first matching clause wins, so a derived type must stand before its base: filesystem_error
  // and ios_base::failure are both system_errors and would otherwise be judged by their code. The
  // JSON parser's exceptions derive from its own base class, so its out_of_range needs a clause
  // apart from std::out_of_range.
  try {
    std::rethrow_exception(error);
  } catch (const std::filesystem::filesystem_error&) {
    return FailureCategory::filesystem;
  } catch (const std::ios_base::failure&) {
    return FailureCategory::filesystem;
  } catch (const std::future_error&) {
    return FailureCategory::state;
  } catch (const std::system_error& e) {
    return systemCategory(e.code());
  } catch (const nlohmann::json::parse_error&) {
    return FailureCategory::format;
  } catch (const std::regex_error&) {
    return FailureCategory::format;
  } catch (const nlohmann::json::type_error&) {
    return FailureCategory::type;
  } catch (const std::bad_cast&) {  // also std::bad_any_cast
    return FailureCategory::type;
  } catch (const std::bad_typeid&) {
    return FailureCategory::type;
  } catch (const std::bad_variant_access&) {
    return FailureCategory::type;
  } catch (const std::bad_optional_access&) {
    return FailureCategory::state;
  } catch (const std::bad_function_call&) {
    return FailureCategory::state;
  } catch (const std::bad_weak_ptr&) {
    return FailureCategory::state;
  } catch (const nlohmann::json::out_of_range&) {
    return FailureCategory::argument;
  } catch (const nlohmann::json::invalid_iterator&) {
    return FailureCategory::argument;
  } catch (const std::invalid_argument&) {
    return FailureCategory::argument;
  } catch (const std::domain_error&) {
    return FailureCategory::argument;
  } catch (const std::length_error&) {
    return FailureCategory::argument;
  } catch (const std::out_of_range&) {
    return FailureCategory::argument;
  } catch (const std::range_error&) {
    return FailureCategory::argument;
  } catch (const std::overflow_error&) {
    return FailureCategory::argument;
  } catch (const std::underflow_error&) {
    return FailureCategory::argument;
  } catch (...) {
    // Reached by types without a clause, such as std::bad_alloc, and by thrown values that are no
    // exceptions at all, such as an int.
    return FailureCategory::failure;
  }
}

}  // namespace

std::string failureCategory(const std::exception_ptr& error, int depth) {
  // Tested before the null check, so at the limit even a missing cause reads as failure rather
  // than `none`.
  if (depth >= kCauseDepthLimit) return named(FailureCategory::failure);
  if (!error) return named(FailureCategory::none);
  try {
    std::rethrow_exception(error);
  } catch (const DiagnosticError& own) {
    return ownCategory(own, depth);
  } catch (...) {
  }
  // Only errors that are not a DiagnosticError get here; the empty clause above just ends the
  // first rethrow, and standardCategory throws the same pointer again to sort it.
  return named(standardCategory(error));
}

bool isSafeFailureCategory(std::string_view text) {
  if (isPlain(text)) return true;
  if (text.starts_with(kHttpPrefix)) {
    // Exactly three digits with a first one from 1 to 5, which is 100–599: "http_404" passes,
    // "http_600" and "http_0404" do not.
    const std::string_view digits = text.substr(kHttpPrefix.size());
    return digits.size() == 3 && digits[0] >= '1' && digits[0] <= '5' && digits[1] >= '0' &&
           digits[1] <= '9' && digits[2] >= '0' && digits[2] <= '9';
  }
  for (const std::string_view prefix : {kCookieReadPrefix, kCookieWritePrefix}) {
    // The rest must be plain, so prefixes cannot be stacked: "cookie_read_http_404" is refused.
    if (text.starts_with(prefix)) return isPlain(text.substr(prefix.size()));
  }
  return false;
}

}  // namespace orvantis
