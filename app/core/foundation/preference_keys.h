#pragma once
// Preference keys that more than one library reads; a key only one library
// uses stays beside its code. Stored names: never change their spelling.

namespace orvantis {

// Whether to connect as soon as the program starts: set on the start-up
// screen, acted on by the connection controller.
inline constexpr char kAutoconnectKey[] = "orvantis.autoconnect";

}  // namespace orvantis
