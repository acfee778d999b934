#pragma once

// The product identity a record carries: version, build number, platform —
// each either a strict form or "unknown", so nothing else can ride along.

#include <string>
#include <string_view>

namespace orvantis {

inline constexpr std::string_view kUnknownIdentity = "unknown";

// "unknown", or three numbers of 1–4 digits joined by dots, optionally
// followed by "-alpha", "-beta", "-rc" or "-preview" and ".<1–6 digits>".
bool isSafeVersion(std::string_view version);
// "unknown", or 1–10 digits.
bool isSafeBuild(std::string_view build);
// "unknown", "windows", "android", "ios", "macos" or "linux".
bool isSafePlatform(std::string_view platform);

// The text itself when safe, else "unknown".
std::string safeVersion(std::string_view version);
std::string safeBuild(std::string_view build);

// The platform this program was built for.
std::string_view buildPlatform();

}  // namespace orvantis
