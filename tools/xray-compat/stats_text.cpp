/*
 * Reads the protobuf text that v2ctl prints, and writes the request text and the JSON answer.
 * Tokenize first cuts the text into tokens, undoing quotes and escapes, and StatsReader then walks
 * them once, left to right, to collect counters. A partly readable text yields no counters: an
 * error in tokenizing or reading gives none, while a text without tokens gives an empty list.
 */
#include "tools/xray-compat/stats_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstddef>

#include <nlohmann/json.hpp>

namespace orvantis::xray_compat {
namespace {

// A token of protobuf text: a word or number, a quoted string (unescaped), or
// one punctuation character.
struct Token {
  // The kind is kept beside the text because quoted content may look like syntax: in name:
  // "inbound>>>api>>>traffic>>>uplink" the > characters belong to a string and must not close the
  // counter.
  enum class Kind { kWord, kString, kPunct } kind;
  std::string text;
};

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// Reads the escape after a backslash at text[i]; advances i past it.
std::optional<char> ReadEscape(std::string_view text, std::size_t& i) {
  const char c = text[i++];
  switch (c) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case '"':
    case '\'':
    case '\\': return c;
    case 'x': {
      unsigned value = 0;
      // At most two hex digits are read; none at all is an error.
      const auto [end, error] = std::from_chars(text.data() + i, text.data() + std::min(i + 2, text.size()), value, 16);
      if (error != std::errc()) return std::nullopt;
      i = static_cast<std::size_t>(end - text.data());
      return static_cast<char>(value);
    }
    default:
      if (!IsOctal(c)) return std::nullopt;
      unsigned value = static_cast<unsigned>(c - '0');
      // One to three octal digits make a byte: "\303" gives 3, then 24, then 195, the first byte
      // of a two-byte UTF-8 character.
      for (int digits = 1; digits < 3 && i < text.size() && IsOctal(text[i]); ++digits) {
        value = value * 8 + static_cast<unsigned>(text[i++] - '0');
      }
      return static_cast<char>(value);
  }
}

std::optional<std::vector<Token>> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '"' || c == '\'') {
      std::string value;
      ++i;
      while (i < text.size() && text[i] != c) {
        if (text[i] == '\\' && i + 1 < text.size()) {
          ++i;
          const auto escaped = ReadEscape(text, i);
          if (!escaped) return std::nullopt;
          value += *escaped;
        } else {
          value += text[i++];
        }
      }
      // Reaching the end means that the closing quote never came.
      if (i == text.size()) return std::nullopt;
      ++i;
      tokens.push_back({Token::Kind::kString, std::move(value)});
    } else if (IsWordChar(c)) {
      const std::size_t start = i;
      while (i < text.size() && IsWordChar(text[i])) ++i;
      tokens.push_back({Token::Kind::kWord, std::string(text.substr(start, i - start))});
    } else {
      tokens.push_back({Token::Kind::kPunct, std::string(1, c)});
      ++i;
    }
  }
  return tokens;
}

class StatsReader {
 public:
  explicit StatsReader(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  std::optional<std::vector<StatCounter>> Read() {
    std::vector<StatCounter> counters;
    while (pos_ < tokens_.size()) {
      if (!TakeWord("stat")) return std::nullopt;
      // The colon before a message is optional in this format, so the result is ignored.
      TakePunct(":");
      auto counter = ReadCounter();
      if (!counter) return std::nullopt;
      counters.push_back(std::move(*counter));
    }
    return counters;
  }

 private:
  std::optional<StatCounter> ReadCounter() {
    const bool angled = TakePunct("<");
    if (!angled && !TakePunct("{")) return std::nullopt;
    // The closing bracket must be of the same sort as the opening one.
    const char* close = angled ? ">" : "}";
    StatCounter counter;
    while (!TakePunct(close)) {
      if (pos_ >= tokens_.size() || tokens_[pos_].kind != Token::Kind::kWord) return std::nullopt;
      const std::string field = tokens_[pos_++].text;
      if (!TakePunct(":") || pos_ >= tokens_.size()) return std::nullopt;
      const Token& value = tokens_[pos_++];
      // Fields other than name and value are passed over, which works for values of one token.
      if (field == "name") {
        if (value.kind != Token::Kind::kString) return std::nullopt;
        counter.name = value.text;
      } else if (field == "value") {
        const auto [end, error] = std::from_chars(value.text.data(), value.text.data() + value.text.size(), counter.value);
        // A quoted number is refused, and so is "42x", where parsing stops before the end of the
        // token.
        if (value.kind != Token::Kind::kWord || error != std::errc() || end != value.text.data() + value.text.size()) {
          return std::nullopt;
        }
      }
    }
    return counter;
  }

  bool TakeWord(std::string_view word) { return Take(Token::Kind::kWord, word); }
  bool TakePunct(std::string_view punct) { return Take(Token::Kind::kPunct, punct); }
  // Moves on only when the token matches, so a caller can try one token and then another, as
  // ReadCounter does with "<" and "{".
  bool Take(Token::Kind kind, std::string_view text) {
    if (pos_ < tokens_.size() && tokens_[pos_].kind == kind && tokens_[pos_].text == text) {
      ++pos_;
      return true;
    }
    return false;
  }

  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string QueryStatsRequest(std::string_view pattern) {
  std::string quoted;
  for (const char c : pattern) {
    // A bare quote or backslash would end or alter the quoted string: a"b is sent as "a\"b".
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return "pattern: \"" + quoted + "\" reset: false";
}

std::optional<std::vector<StatCounter>> ParseQueryStatsText(std::string_view text) {
  auto tokens = Tokenize(text);
  if (!tokens) return std::nullopt;
  return StatsReader(std::move(*tokens)).Read();
}

std::string FormatStatsJson(const std::vector<StatCounter>& counters) {
  nlohmann::ordered_json stats = nlohmann::ordered_json::array();
  for (const StatCounter& counter : counters) {
    stats.push_back({{"name", counter.name}, {"value", counter.value}});
  }
  const nlohmann::ordered_json answer = {{"stat", std::move(stats)}};
  // Bytes that are not valid UTF-8 are replaced; dump's default would throw on them.
  return answer.dump(4, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace orvantis::xray_compat
