#pragma once

// The seam through which the program's own error types tell a diagnostic
// record their coarse kind and throw site, so no record needs a message.

#include <exception>
#include <source_location>
#include <vector>

#include "app/core/diagnostics/diagnostic_enums.h"
#include "app/core/diagnostics/diagnostic_location.h"

namespace orvantis {

// The plain failure categories of the `error` field.
enum class FailureCategory {
  none,
  timeout,
  format,
  state,
  tls,
  socket,
  filesystem,
  type,
  argument,
  unsupported,
  http,
  concurrent,
  failure
};

template <>
struct DiagnosticNames<FailureCategory> {
  static constexpr std::array<std::string_view, 13> values{
      "none", "timeout",  "format",      "state", "tls",        "socket", "filesystem",
      "type", "argument", "unsupported", "http",  "concurrent", "failure"};
};

// What one of the program's own errors says about its kind. Where the cause
// decides, the cause is the error's nested exception (std::throw_with_nested).
struct FailureClass {
  enum class Form {
    plain,        // `category` itself
    httpStatus,   // "http_" + `status` when it is 100–599, else the cause decides
    cookieRead,   // "cookie_read_" + the cause's plain category
    cookieWrite,  // "cookie_write_" + the cause's plain category
    cause,        // the cause decides; with no cause, failure
  };
  Form form = Form::cause;
  FailureCategory category = FailureCategory::failure;
  int status = 0;

  static constexpr FailureClass plain(FailureCategory category) {
    return {Form::plain, category, 0};
  }
  static constexpr FailureClass httpStatus(int status) {
    return {Form::httpStatus, FailureCategory::failure, status};
  }
  static constexpr FailureClass cookieRead() { return {Form::cookieRead}; }
  static constexpr FailureClass cookieWrite() { return {Form::cookieWrite}; }
  static constexpr FailureClass ofCause() { return {Form::cause}; }
};

// Base of the program's own error types, next to their std::exception base:
//   class FormatError : public std::runtime_error, public DiagnosticError {
//    public:
//     explicit FormatError(const char* what,
//                          std::source_location at = std::source_location::current())
//         : std::runtime_error(what), DiagnosticError(at) {}
//     FailureClass failureClass() const noexcept override {
//       return FailureClass::plain(FailureCategory::format);
//     }
//   };
class DiagnosticError {
 public:
  virtual ~DiagnosticError() = default;
  virtual FailureClass failureClass() const noexcept = 0;
  const std::source_location& thrownAt() const noexcept { return thrownAt_; }

 protected:
  // No default: it must be the throw expression's location, handed down by
  // the derived constructor's own defaulted parameter.
  explicit DiagnosticError(std::source_location thrownAt) noexcept : thrownAt_(thrownAt) {}

 private:
  std::source_location thrownAt_;
};

// How many errors deep categories and throw sites look along nested causes.
inline constexpr int kCauseDepthLimit = 4;

// The throw sites known along the error and its nested causes, innermost
// (the first thrown) first, like the top of a stack trace.
std::vector<DiagnosticLocation> throwSites(const std::exception_ptr& error);

}  // namespace orvantis
