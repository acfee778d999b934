#include "app/core/account/failure_kinds.h"

#include "app/core/api/api_error.h"

namespace orvantis::account {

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
  try {
    std::rethrow_exception(failure);
  } catch (const api::OrvantisApiException&) {
    return true;
  } catch (...) {
    return false;
  }
}

bool isUnauthorized(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const api::OrvantisApiException& error) {
    return error.statusCode() == 401;
  } catch (...) {
    return false;
  }
}

}  // namespace orvantis::account
