/*
 * Formats Unix timestamps as UTC text and reads the current time; both formatters split the
 * timestamp through one helper, so they agree on the calendar fields.
 */
#include "tools/devservice/time_text.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace orvantis::devservice {
namespace {

std::tm utcParts(std::int64_t epochSeconds) {
  const std::time_t time = static_cast<std::time_t>(epochSeconds);
  std::tm parts{};
  gmtime_r(&time, &parts);
  return parts;
}

}  // namespace

std::string httpDate(std::int64_t epochSeconds) {
  // Spelled out because strftime would take the names from the current locale; tm_wday counts from
  // Sunday as 0.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::tm parts = utcParts(epochSeconds);
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[parts.tm_wday], parts.tm_mday,
                kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

std::string isoUtc(std::int64_t epochSeconds) {
  const std::tm parts = utcParts(epochSeconds);
  char text[64];
  // tm_year counts from 1900 and tm_mon from 0, so 1994-11 arrives as 94 and 10.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

std::int64_t nowSeconds() {
  // The cast drops the fraction: 12.9 seconds becomes 12.
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace orvantis::devservice
