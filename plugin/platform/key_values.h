#pragma once
// Steam's KeyValues text (libraryfolders.vdf, appmanifest_*.acf): quoted or
// bare keys, each followed by a value or by a { } block of more pairs.
//
// Tokens are split by white space: "{", "}", double-quoted strings (\\ is one
// backslash and \" a quote inside them; other backslashes stay) and bare
// words; "//" comments to the end of the line. At most 200 000 tokens are
// read. Nesting deeper than 32 blocks, an unterminated string, an unclosed
// block or a token out of place makes the whole text read as empty.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::platform {

struct KeyValue {
  std::string key;
  std::string value;  // values only
  bool block = false;
  std::vector<KeyValue> children;  // blocks only
};

inline constexpr std::size_t kMostKeyValueTokens = 200000;
inline constexpr std::size_t kDeepestKeyValueBlock = 32;

std::vector<KeyValue> ParseKeyValues(std::string_view text);

// The first pair named `key` (ASCII letters in any case, as Steam reads them).
const KeyValue* FindKey(const std::vector<KeyValue>& pairs, std::string_view key);
// The value of the first value pair named `key`; empty when there is none.
std::string ValueOf(const std::vector<KeyValue>& pairs, std::string_view key);

}  // namespace orvantis::platform
