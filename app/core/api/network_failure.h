#pragma once
// What the person is told when no answer came, and the kind that decides
// whether the CDN route may be tried.

#include <QString>
#include <exception>

#include "app/core/api/api_error.h"
#include "app/core/api/transport_error.h"

namespace orvantis::api {

inline constexpr const char* kStorageUnavailable = "Session storage is unavailable";

// noConnection for a socket that failed, timeout for a time-out, else network.
OrvantisApiException networkFailure(const TransportError& error, const QString& serviceDomain);

// Throws `failure` with `cause` as its nested exception.
[[noreturn]] void throwWithCause(const OrvantisApiException& failure, std::exception_ptr cause);

}  // namespace orvantis::api
