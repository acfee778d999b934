#pragma once
// The user's system proxy: WinINet per-connection options and the Internet
// Settings values on Windows, GNOME's proxy settings (GSettings) on Linux.
//
// Settings travel as named text values in the system's own notation, so they
// can be saved before a change and given back exactly; reading returns them
// in the same notation they are written in.

#include <map>
#include <optional>
#include <string>

namespace orvantis::platform {

using ProxySettings = std::map<std::string, std::string>;

// None when the system offers no proxy settings here (Linux without the
// GNOME proxy schema) or they cannot be read.
std::optional<ProxySettings> ReadSystemProxy();
// Applies every value; a value missing from `settings` that the system keeps
// optionally is removed. False when the system refused or did not keep them.
bool WriteSystemProxy(const ProxySettings& settings);
// True when WriteSystemProxy can take every value as it is: each name is one
// this system has, in its notation (numbers where the system keeps numbers).
bool CanWrite(const ProxySettings& settings);
// The settings that send the user's traffic to our local SOCKS and HTTP inbounds.
ProxySettings LocalProxySettings(int socksPort, int httpPort);

}  // namespace orvantis::platform
