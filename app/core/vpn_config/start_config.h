#pragma once
// The configuration text as the native start call takes it: checked for the
// members the plugin and core rely on, tidied and encoded compactly.

#include <stdexcept>
#include <string>
#include <string_view>

namespace orvantis::vpn {

// A configuration the start call must not be made with; the message says why.
class StartConfigError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Throws StartConfigError when a check fails. Otherwise, at every depth: drops
// entries that are null, {} or [] and every "allowInsecure"; renames
// "xHTTPSettings", "httpUpgradeSettings" and "splitHTTPSettings" to their
// lower-case forms (an existing target wins); lower-cases a text "network".
std::string normalizeStartConfig(std::string_view text);

}  // namespace orvantis::vpn
