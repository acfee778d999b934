#pragma once
// A minimal JSON reader that keeps where every value sits in the text, so a
// core configuration can be edited by splicing (one port, one member) while
// every other byte stays as the application wrote it. The plugin links no
// JSON library; this covers what its rewrites need.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvantis::engine {

struct JsonSpan {
  enum class Kind { kObject, kArray, kString, kNumber, kLiteral };
  Kind kind = Kind::kLiteral;
  std::size_t begin = 0;  // first byte of the value
  std::size_t end = 0;    // one past its last byte
  std::string text;       // decoded content of a string; the digits of a number
  std::vector<std::pair<std::string, JsonSpan>> members;  // objects, in order
  std::vector<JsonSpan> items;                             // arrays

  const JsonSpan* Member(std::string_view key) const;
  // A string member's text, or none.
  std::optional<std::string> Text(std::string_view key) const;
};

// None when the text is not one well-formed JSON value (or nests too deeply).
std::optional<JsonSpan> ParseJsonSpans(std::string_view text);

// Bytes [begin, end) of a text replaced by `replacement` (begin == end inserts).
struct JsonEdit {
  std::size_t begin;
  std::size_t end;
  std::string replacement;
};

// `text` with every edit made; edits must not overlap.
std::string ApplyJsonEdits(std::string text, std::vector<JsonEdit> edits);

}  // namespace orvantis::engine
