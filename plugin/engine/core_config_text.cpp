/*
 * Scans configuration text character by character without building a JSON tree. The balance check
 * only counts. DisableCoreLogs copies the text while tracking depth, uses ReadString to step over
 * strings and recognise keys, and uses ValueEnd to skip the value it replaces; when that pass
 * replaced nothing, it starts again from the input and inserts the member.
 */
#include "plugin/engine/core_config_text.h"

#include <cctype>

namespace orvantis::engine {

bool IsBalancedConfig(std::string_view config) {
  int braces = 0;
  int brackets = 0;
  bool inString = false;
  for (std::size_t i = 0; i < config.size(); ++i) {
    const char c = config[i];
    // A backslash takes the next character with it, so the quote in \" does not end the string.
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '"') {
      inString = !inString;
      continue;
    }
    if (inString) continue;
    if (c == '{') ++braces;
    if (c == '}') --braces;
    if (c == '[') ++brackets;
    if (c == ']') --brackets;
    // A closer ahead of its opener fails here; "}{" would otherwise end at 0 and pass.
    if (braces < 0 || brackets < 0) return false;
  }
  return braces == 0 && brackets == 0 && !inString;
}

}  // namespace orvantis::engine

namespace native_diagnostics {
namespace {

constexpr std::string_view kSilentLog =
    R"({"access":"none","error":"none","loglevel":"none","dnsLog":false})";

bool IsSpace(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

std::size_t SkipSpace(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  return pos;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the string whose opening quote is at `pos`; returns its decoded text
// and leaves `pos` after the closing quote (or at the end of the text).
std::string ReadString(std::string_view text, std::size_t& pos) {
  std::string decoded;
  ++pos;
  while (pos < text.size() && text[pos] != '"') {
    char c = text[pos++];
    if (c != '\\' || pos >= text.size()) {
      decoded += c;
      continue;
    }
    c = text[pos++];
    if (c == 'u' && pos + 4 <= text.size()) {
      int code = 0;
      bool valid = true;
      for (int i = 0; i < 4; ++i) {
        const int digit = HexValue(text[pos + i]);
        valid = valid && digit >= 0;
        code = code * 16 + (digit < 0 ? 0 : digit);
      }
      if (valid) {
        decoded += code < 128 ? static_cast<char>(code) : '?';
        pos += 4;
        continue;
      }
    }
    decoded += c;
  }
  if (pos < text.size()) ++pos;
  return decoded;
}

// End of the value that starts at `pos`: the first comma or closing bracket
// at the value's own level, outside strings, or the end of the text.
std::size_t ValueEnd(std::string_view text, std::size_t pos) {
  int depth = 0;
  bool inString = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (inString) {
      if (c == '\\') ++pos;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') ++depth;
    else if (c == '}' || c == ']') {
      // This closer belongs to the enclosing object or array, so it is left for the caller, which
      // copies it and lowers its own depth.
      if (depth == 0) return pos;
      --depth;
    } else if (c == ',' && depth == 0) {
      return pos;
    }
  }
  return pos;
}

}  // namespace

std::string DisableCoreLogs(std::string_view config) {
  std::string result;
  bool replaced = false;
  int depth = 0;
  std::size_t pos = 0;
  while (pos < config.size()) {
    const char c = config[pos];
    if (c == '"') {
      const std::size_t start = pos;
      const std::string key = ReadString(config, pos);
      // The source spelling is copied, not the decoded key, so escapes in the configuration
      // survive.
      result.append(config.substr(start, pos - start));
      // Depth 1 is inside the outermost bracket, so a nested "log" is kept. A string value "log"
      // is kept too, since no colon follows it.
      if (depth != 1 || key != "log") continue;
      const std::size_t colon = SkipSpace(config, pos);
      if (colon >= config.size() || config[colon] != ':') continue;
      const std::size_t value = SkipSpace(config, colon + 1);
      if (value >= config.size()) return "{}";
      result.append(config.substr(pos, value - pos));
      result.append(kSilentLog);
      // Resumes at the comma or closer after the old value: in {"log":{"a":1},"b":2} copying goes
      // on with ,"b":2}.
      pos = ValueEnd(config, value);
      replaced = true;
      continue;
    }
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') --depth;
    result += c;
    ++pos;
  }
  if (replaced) return result;

  const std::size_t brace = config.find('{');
  if (brace == std::string_view::npos) return std::string(config);
  std::string inserted(config.substr(0, brace + 1));
  inserted += "\"log\":";
  inserted += kSilentLog;
  const std::size_t next = SkipSpace(config, brace + 1);
  // The comma is needed only when another member follows; {} must not become {"log":...,}.
  if (next < config.size() && config[next] != '}') inserted += ',';
  inserted.append(config.substr(brace + 1));
  return inserted;
}

}  // namespace native_diagnostics
