#pragma once
// What an account form reads from a failed request to say what went wrong.

#include <QString>
#include <exception>
#include <optional>

#include "app/core/api/api_error.h"

namespace orvantis::account_screens {

struct FormFailure {
  // The request was cancelled: a form shows nothing for it.
  bool cancelled = false;
  // None when the failure is not the API client's own.
  std::optional<api::ApiErrorKind> apiKind{};
  std::optional<int> status{};
  // The API client's message, or any other failure's text form; secrets redacted.
  QString message{};
};

FormFailure formFailure(const std::exception_ptr& failure);

}  // namespace orvantis::account_screens
