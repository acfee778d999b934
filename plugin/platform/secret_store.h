#pragma once
// Small secrets (tokens) kept for the signed-in user only: DPAPI-protected
// registry values under HKCU\Software\Orvantis\Secrets on Windows, the
// Secret Service (GNOME Keyring, KWallet...) through libsecret on Linux.
//
// Keys must be non-empty UTF-8 without NUL; on Linux values must be UTF-8 text
// without NUL too (the Secret Service stores text). Anything else fails.

#include <string>

#include "plugin/services/plugin_services.h"

namespace orvantis::system {

// kAbsent only when the store answered that there is no such secret;
// kUnavailable when no store exists to ask (Linux: no session bus, or no
// Secret Service answers on it; DPAPI always exists); any other failure to
// read gives kFailed.
SecretReadResult ReadSecret(const std::string& key);
bool WriteSecret(const std::string& key, const std::string& value);
// Deleting a missing secret counts as success.
bool DeleteSecret(const std::string& key);

}  // namespace orvantis::system
