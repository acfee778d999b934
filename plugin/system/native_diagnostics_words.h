#pragma once

// The closed vocabulary of the native log. A record is three words taken from
// fixed lists, so no caller can ever put a path, an address or a message in it.

#include <string>
#include <string_view>

namespace native_diagnostics {

// Each returns the word itself when it is in its list (exact, case-sensitive)
// and the list's replacement otherwise; the result points to static storage.
std::string_view SourceWord(std::string_view source);
std::string_view PhaseWord(std::string_view phase);
std::string_view EventWord(std::string_view event);

// "source=<source> phase=<phase> event=<event>" with every word checked.
std::string SafeRecord(std::string_view source, std::string_view phase, std::string_view event);

// Phase word for an operation name such as "StartXrayProcess".
std::string_view Phase(std::string_view operationName);

// Event word for a failure message literal such as "Failed to open pipe".
std::string_view ErrorCategory(std::string_view literal);

}  // namespace native_diagnostics
