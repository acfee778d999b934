#pragma once
// Which kind of failure an account step ended with: the account load and
// every operation branch on these.

#include <exception>

namespace orvantis::account {

bool isCancellation(const std::exception_ptr& failure);
// The service's own failures (an answer, or no connection), as opposed to
// cancellations, storage and format errors.
bool isApiFailure(const std::exception_ptr& failure);
// The saved session could not be read or written (the protected store failed).
bool isStorageFailure(const std::exception_ptr& failure);
// The service said the session is gone (401).
bool isUnauthorized(const std::exception_ptr& failure);

}  // namespace orvantis::account
