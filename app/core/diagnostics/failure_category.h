#pragma once

// The coarse failure category of an error, the only trace of an error that a
// diagnostic record keeps: never its message.

#include <exception>
#include <string>
#include <string_view>

namespace orvantis {

// One of the plain categories, "http_" + a status 100–599, or "cookie_read_" /
// "cookie_write_" + a plain category; "none" without an error. `depth` counts
// the wrapping errors already looked through.
std::string failureCategory(const std::exception_ptr& error, int depth = 0);

// Whether text is a category failureCategory can give.
bool isSafeFailureCategory(std::string_view text);

}  // namespace orvantis
