#pragma once
// Times as the service writes them, independent of the process's locale.

#include <cstdint>
#include <string>

namespace orvantis::devservice {

// IMF-fixdate, for cookie expiry: "Sun, 06 Nov 1994 08:49:37 GMT".
std::string httpDate(std::int64_t epochSeconds);

// ISO 8601 in UTC, for JSON answers: "1994-11-06T08:49:37Z".
std::string isoUtc(std::int64_t epochSeconds);

std::int64_t nowSeconds();

}  // namespace orvantis::devservice
