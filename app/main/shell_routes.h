#pragma once
// The window's paths: every screen has one, the home screen is "/", and a
// query may choose how a screen opens ("/login?mode=register").

#include <QString>

#include <optional>

namespace orvantis::shell {

struct Location {
  QString path;               // one of kRoutePaths
  bool registerMode = false;  // "/login?mode=register"
};

// In the order the router declares them.
inline constexpr const char* kRoutePaths[] = {"/",
                                              "/setup",
                                              "/servers",
                                              "/account",
                                              "/account/email",
                                              "/login",
                                              "/recover",
                                              "/settings",
                                              "/settings/adblock",
                                              "/settings/diagnostics",
                                              "/status",
                                              "/settings/bypass",
                                              "/settings/bypass-hosts"};

// None for a path the router does not know.
std::optional<Location> locate(const QString& location);

}  // namespace orvantis::shell
