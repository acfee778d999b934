/*
 * Builds the text of an autostart entry and locates the Exec value in an existing one. The finder
 * returns byte offsets into the caller's text and leaves the value escaped, so it can be compared
 * with or replaced by the result of AutostartExecValue directly.
 */
#include "plugin/platform/posix/desktop_entry.h"

namespace orvantis::platform {
namespace {

// For example, a$b 5% becomes "a\$b 5%%", with the double quotes as part of the result.
std::string QuoteArgument(std::string_view argument) {
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
    // A single % would start a field code such as %f.
    if (c == '%') quoted += '%';
  }
  quoted += '"';
  return quoted;
}

std::string EscapeString(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\t':
        escaped += "\\t";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string AutostartExecValue(std::string_view program) {
  // Quoting has to come first: EscapeString then doubles the backslash it added, so a $ in the
  // path reaches the file as \\$. The flag stays outside the quotes to remain an argument of its
  // own.
  return EscapeString(QuoteArgument(program) + " --autostart");
}

// The value goes in as it is, so it must be escaped already; a raw line break would end the Exec
// line early.
std::string AutostartDesktopEntry(std::string_view execValue) {
  std::string entry = "[Desktop Entry]\nType=Application\nName=Orvantis\nExec=";
  entry += execValue;
  entry += "\nX-GNOME-Autostart-enabled=true\n";
  return entry;
}

std::optional<TextSpan> FindExecValue(std::string_view content) {
  bool inMainGroup = false;
  std::size_t lineStart = 0;
  while (lineStart < content.size()) {
    std::size_t lineEnd = content.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = content.size();
    std::string_view line = content.substr(lineStart, lineEnd - lineStart);
    const std::size_t offset = lineStart;
    lineStart = lineEnd + 1;

    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Any other header ends the main group, so an Exec key in a further group is passed over.
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inMainGroup || equals == std::string_view::npos) continue;
    // Blanks around the = belong to neither the key nor the value.
    std::string_view key = line.substr(0, equals);
    while (!key.empty() && IsBlank(key.back())) key.remove_suffix(1);
    if (key != "Exec") continue;
    std::size_t valueStart = equals + 1;
    while (valueStart < line.size() && IsBlank(line[valueStart])) ++valueStart;
    if (valueStart == line.size()) return std::nullopt;
    // With "Exec = ab" right after the 16 bytes of the header line, equals is 5 and valueStart is
    // 7, which gives offset 23 and length 2.
    return TextSpan{offset + valueStart, line.size() - valueStart};
  }
  return std::nullopt;
}

}  // namespace orvantis::platform
