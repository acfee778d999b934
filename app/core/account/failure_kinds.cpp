/*
 * Sorts a stored exception by rethrowing it and catching the types of interest, as an
 * exception_ptr cannot be inspected in place. Three of the tests hand the API client's exception
 * to a predicate through one shared helper, while cancellation, a separate type, has its own
 * catch. Every test needs a non-null pointer, because rethrowing a null one is undefined.
 */
#include "app/core/account/failure_kinds.h"

#include "app/core/api/api_error.h"

namespace orvantis::account {
namespace {

// True when the failure is the API client's own and `holds` says so of it.
template <typename Test>
bool isApiFailureWhere(const std::exception_ptr& failure, Test holds) {
  try {
    std::rethrow_exception(failure);
  } catch (const api::OrvantisApiException& error) {
    return holds(error);
  } catch (...) {
    return false;
  }
}

}  // namespace

bool isCancellation(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const api::ApiCancelled&) {
    return true;
  } catch (...) {
    return false;
  }
}

bool isApiFailure(const std::exception_ptr& failure) {
  return isApiFailureWhere(failure, [](const api::OrvantisApiException& error) {
    return error.kind() != api::ApiErrorKind::storage;
  });
}

bool isStorageFailure(const std::exception_ptr& failure) {
  return isApiFailureWhere(failure, [](const api::OrvantisApiException& error) {
    return error.kind() == api::ApiErrorKind::storage;
  });
}

bool isUnauthorized(const std::exception_ptr& failure) {
  // A failure without a status compares unequal to 401, so transport and storage failures give
  // false.
  return isApiFailureWhere(failure,
                           [](const api::OrvantisApiException& error) { return error.statusCode() == 401; });
}

}  // namespace orvantis::account
