#include "plugin/platform/key_values.h"

#include <optional>
#include <utility>

namespace orvantis::platform {
namespace {

struct Token {
  enum class Kind { kOpen, kClose, kText } kind;
  std::string text;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// None when a string is left unterminated.
std::optional<std::vector<Token>> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < text.size() && tokens.size() < kMostKeyValueTokens) {
    const char c = text[i];
    if (IsSpace(c)) {
      ++i;
    } else if (text.substr(i, 2) == "//") {
      const std::size_t end = text.find('\n', i);
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else if (c == '{' || c == '}') {
      tokens.push_back({c == '{' ? Token::Kind::kOpen : Token::Kind::kClose, {}});
      ++i;
    } else if (c == '"') {
      std::string value;
      ++i;
      for (;;) {
        if (i >= text.size()) return std::nullopt;
        const char d = text[i];
        if (d == '"') break;
        if (d == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
          value += text[i + 1];
          i += 2;
        } else {
          value += d;
          ++i;
        }
      }
      ++i;  // the closing quote
      tokens.push_back({Token::Kind::kText, std::move(value)});
    } else {
      const std::size_t start = i;
      while (i < text.size() && !IsSpace(text[i]) && text[i] != '{' && text[i] != '}' && text[i] != '"') ++i;
      tokens.push_back({Token::Kind::kText, std::string(text.substr(start, i - start))});
    }
  }
  return tokens;
}

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  // Pairs up to the closing brace of the block at `depth` (0: the end).
  std::optional<std::vector<KeyValue>> Pairs(std::size_t depth) {
    std::vector<KeyValue> pairs;
    while (next_ < tokens_.size()) {
      Token& key = tokens_[next_++];
      if (key.kind == Token::Kind::kClose) {
        if (depth == 0) return std::nullopt;
        return pairs;
      }
      if (key.kind != Token::Kind::kText || next_ >= tokens_.size()) return std::nullopt;
      Token& after = tokens_[next_++];
      KeyValue pair{std::move(key.text), {}, false, {}};
      if (after.kind == Token::Kind::kText) {
        pair.value = std::move(after.text);
      } else if (after.kind == Token::Kind::kOpen && depth < kDeepestKeyValueBlock) {
        std::optional<std::vector<KeyValue>> children = Pairs(depth + 1);
        if (!children) return std::nullopt;
        pair.block = true;
        pair.children = std::move(*children);
      } else {
        return std::nullopt;
      }
      pairs.push_back(std::move(pair));
    }
    if (depth != 0) return std::nullopt;  // a block left open
    return pairs;
  }

 private:
  std::vector<Token> tokens_;
  std::size_t next_ = 0;
};

bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<KeyValue> ParseKeyValues(std::string_view text) {
  std::optional<std::vector<Token>> tokens = Tokenize(text);
  if (!tokens) return {};
  return Parser(std::move(*tokens)).Pairs(0).value_or(std::vector<KeyValue>{});
}

const KeyValue* FindKey(const std::vector<KeyValue>& pairs, std::string_view key) {
  for (const KeyValue& pair : pairs) {
    if (SameKey(pair.key, key)) return &pair;
  }
  return nullptr;
}

std::string ValueOf(const std::vector<KeyValue>& pairs, std::string_view key) {
  for (const KeyValue& pair : pairs) {
    if (!pair.block && SameKey(pair.key, key)) return pair.value;
  }
  return {};
}

}  // namespace orvantis::platform
