/*
 * Tests version, build and platform texts against strict forms; a version or build that fails is
 * replaced by "unknown".
 */
#include "app/core/diagnostics/diagnostic_identity.h"

#include <algorithm>
#include <array>
#include <regex>

namespace orvantis {

namespace {

// Longer than any safe version; keeps the matcher's work small.
constexpr std::size_t kVersionLengthLimit = 64;

// Both bounds are inclusive, and only ASCII digits pass, whatever the locale.
bool isDigits(std::string_view text, std::size_t min, std::size_t max) {
  return text.size() >= min && text.size() <= max &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool isSafeVersion(std::string_view version) {
  // Built once, on the first call, because compiling a regex is costly.
  static const std::regex pattern(
      R"([0-9]{1,4}\.[0-9]{1,4}\.[0-9]{1,4}(-(alpha|beta|rc|preview)(\.[0-9]{1,6})?)?)",
      std::regex::optimize);
  // The length is tested first, so the matcher never sees a longer text. The whole text must
  // match: "1.2.3-rc.4" passes, "1.2" and "1.2.3-rc4" do not.
  return version == kUnknownIdentity || (version.size() <= kVersionLengthLimit &&
                                         std::regex_match(version.begin(), version.end(), pattern));
}

bool isSafeBuild(std::string_view build) {
  return build == kUnknownIdentity || isDigits(build, 1, 10);
}

bool isSafePlatform(std::string_view platform) {
  constexpr std::array<std::string_view, 6> platforms{"unknown", "windows", "android",
                                                      "ios",     "macos",   "linux"};
  return std::find(platforms.begin(), platforms.end(), platform) != platforms.end();
}

std::string safeVersion(std::string_view version) {
  return std::string(isSafeVersion(version) ? version : kUnknownIdentity);
}

std::string safeBuild(std::string_view build) {
  return std::string(isSafeBuild(build) ? build : kUnknownIdentity);
}

}  // namespace orvantis
