#pragma once
// The one shape of line the native plugin's log may hold that the program
// shows: "<13-digit ms> <sequence> source=<word> phase=<word> event=<word>".

#include <chrono>
#include <string_view>

namespace orvantis {

// Whether the line has that shape, is shorter than 256 characters and was
// written within the last 7 days (or at most 300 seconds ahead of now).
bool isNativeLogLine(std::string_view line, std::chrono::system_clock::time_point now);

}  // namespace orvantis
