/*
 * Finds a few values in JSON text by position instead of building a tree. The root object is
 * bounded first, then its direct members are searched for the inbound list and the api section,
 * with nested values skipped whole so that deeper keys cannot match. The helpers exchange offsets
 * into the same text; a missing member travels as kNone, which the readers turn into an empty
 * string or 0.
 */
#include "tests/support/standin_core/config_scan.h"

#include <cctype>
#include <charconv>

namespace orvantis::standin {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The end of the string literal opening at `at`, past its closing quote.
std::size_t SkipString(std::string_view text, std::size_t at) {
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    // Steps over the escaped character too, so an escaped quote does not end the string.
    if (text[i] == '\\') ++i;
    else if (text[i] == '"') return i + 1;
  }
  return text.size();
}

// Past the bracket that closes the one at `open`, strings skipped.
std::size_t SkipNested(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size();) {
    const char c = text[i];
    if (c == '"') {
      i = SkipString(text, i);
      continue;
    }
    if (c == '{' || c == '[') ++depth;
    if ((c == '}' || c == ']') && --depth == 0) return i + 1;
    ++i;
  }
  return text.size();
}

std::size_t SkipSpace(std::string_view text, std::size_t at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

// Where the value of `"key":` starts among the members directly inside the
// object or array spanning [begin, end): nested members are not looked at.
std::size_t MemberValue(std::string_view text, std::size_t begin, std::size_t end, std::string_view key) {
  for (std::size_t i = begin + 1; i < end;) {
    const char c = text[i];
    if (c == '{' || c == '[') {
      i = SkipNested(text, i);
    } else if (c == '"') {
      const std::size_t after = SkipString(text, i);
      const std::size_t colon = SkipSpace(text, after);
      // The colon tells a key from a string value that happens to read the same. The length leaves
      // out both quotes: for "port" opening at 10, `after` is 16 and the four characters from 11
      // are compared.
      if (colon < end && text[colon] == ':' && text.substr(i + 1, after - i - 2) == key) {
        return SkipSpace(text, colon + 1);
      }
      i = after;
    } else {
      ++i;
    }
  }
  return kNone;
}

std::string StringAt(std::string_view text, std::size_t at) {
  if (at == kNone || at >= text.size() || text[at] != '"') return {};
  // The text between the quotes, with escapes left as written.
  return std::string(text.substr(at + 1, SkipString(text, at) - at - 2));
}

int NumberAt(std::string_view text, std::size_t at) {
  int value = 0;
  if (at == kNone || at >= text.size()) return 0;
  // from_chars leaves the value alone when no number starts here or it does not fit an int, so a
  // quoted port reads as 0.
  std::from_chars(text.data() + at, text.data() + text.size(), value);
  return value;
}

}  // namespace

std::optional<CoreConfig> ScanCoreConfig(std::string_view text) {
  const std::size_t root = SkipSpace(text, 0);
  if (root >= text.size() || text[root] != '{') return std::nullopt;
  const std::size_t rootEnd = SkipNested(text, root);
  const std::size_t list = MemberValue(text, root, rootEnd, "inbounds");
  if (list == kNone || text[list] != '[') return std::nullopt;

  CoreConfig config;
  const std::size_t listEnd = SkipNested(text, list);
  for (std::size_t i = list + 1; i < listEnd; ++i) {
    if (text[i] != '{') continue;
    const std::size_t end = SkipNested(text, i);
    config.inbounds.push_back({StringAt(text, MemberValue(text, i, end, "protocol")),
                               NumberAt(text, MemberValue(text, i, end, "port"))});
    // Lands on the closing brace, which the loop's increment then passes; objects nested in an
    // inbound therefore never become entries.
    i = end - 1;
  }

  const std::size_t api = MemberValue(text, root, rootEnd, "api");
  if (api != kNone && text[api] == '{') {
    const std::string listen = StringAt(text, MemberValue(text, api, SkipNested(text, api), "listen"));
    // The last colon is taken, so an address with colons of its own, such as [::1]:8080, still
    // gives 8080.
    if (const std::size_t colon = listen.rfind(':'); colon != std::string::npos) {
      config.apiPort = NumberAt(listen, colon + 1);
    }
  }
  return config;
}

}  // namespace orvantis::standin
