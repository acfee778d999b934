#include "plugin/engine/json_spans.h"

#include <algorithm>
#include <cctype>

namespace orvantis::engine {
namespace {

// Bounds the recursion, so deeply nested input is refused instead of exhausting the stack. The
// root has depth 0, so 128 levels may nest below it.
constexpr int kMaxDepth = 128;

JsonSpan Starting(JsonSpan::Kind kind, std::size_t begin) {
  JsonSpan span;
  span.kind = kind;
  span.begin = begin;
  return span;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<JsonSpan> Document() {
    std::optional<JsonSpan> value = Value(0);
    SkipSpace();
    // Text left over after the root value makes the document invalid: "{} x" is refused.
    if (!value || pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void SkipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }

  bool Consume(char c) {
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  std::optional<JsonSpan> Value(int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    SkipSpace();
    if (pos_ >= text_.size()) return std::nullopt;
    switch (text_[pos_]) {
      case '{': return Object(depth);
      case '[': return Array(depth);
      case '"': return String();
      default: return Scalar();
    }
  }

  std::optional<JsonSpan> Object(int depth) {
    // Value has already seen the opening brace, so it is stepped over unchecked; begin keeps its
    // position.
    JsonSpan span = Starting(JsonSpan::Kind::kObject, pos_++);
    if (!Consume('}')) {
      do {
        SkipSpace();
        // String does not skip space itself, hence the call before it. After a trailing comma it
        // meets the closing brace and fails, so {"a":1,} is refused.
        std::optional<JsonSpan> key = String();
        if (!key || !Consume(':')) return std::nullopt;
        std::optional<JsonSpan> value = Value(depth + 1);
        if (!value) return std::nullopt;
        span.members.emplace_back(std::move(key->text), std::move(*value));
      } while (Consume(','));
      if (!Consume('}')) return std::nullopt;
    }
    // The position is already past the closing brace, so end is exclusive: a document of just {}
    // spans 0 to 2.
    span.end = pos_;
    return span;
  }

  std::optional<JsonSpan> Array(int depth) {
    JsonSpan span = Starting(JsonSpan::Kind::kArray, pos_++);
    if (!Consume(']')) {
      do {
        // A trailing comma fails here: in [1,] Scalar finds an empty token at the bracket.
        std::optional<JsonSpan> value = Value(depth + 1);
        if (!value) return std::nullopt;
        span.items.push_back(std::move(*value));
      } while (Consume(','));
      if (!Consume(']')) return std::nullopt;
    }
    span.end = pos_;
    return span;
  }

  // The span covers the quotes, while text holds the decoded content without them.
  std::optional<JsonSpan> String() {
    if (pos_ >= text_.size() || text_[pos_] != '"') return std::nullopt;
    JsonSpan span = Starting(JsonSpan::Kind::kString, pos_++);
    while (pos_ < text_.size() && text_[pos_] != '"') {
      char c = text_[pos_++];
      // The cast keeps UTF-8 bytes above 127 from looking negative and being refused as control
      // characters.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        span.text += c;
        continue;
      }
      if (pos_ >= text_.size()) return std::nullopt;
      c = text_[pos_++];
      switch (c) {
        case 'n': span.text += '\n'; break;
        case 't': span.text += '\t'; break;
        case 'r': span.text += '\r'; break;
        case 'b': span.text += '\b'; break;
        case 'f': span.text += '\f'; break;
        case 'u':
          // Names and values the rewrites look at are ASCII; anything else
          // only has to be skipped correctly.
          if (pos_ + 4 > text_.size()) return std::nullopt;
          // All four digits are checked before the position moves; the length test above keeps
          // these reads inside the text.
          for (int i = 0; i < 4; ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(text_[pos_ + i]))) return std::nullopt;
          }
          span.text += '?';
          pos_ += 4;
          break;
        case '"': case '\\': case '/': span.text += c; break;
        default: return std::nullopt;
      }
    }
    // The loop also ends when the text runs out, which means the string was never closed.
    if (pos_ >= text_.size()) return std::nullopt;
    ++pos_;
    span.end = pos_;
    return span;
  }

  std::optional<JsonSpan> Scalar() {
    const std::size_t begin = pos_;
    while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) ||
                                   text_[pos_] == '-' || text_[pos_] == '+' || text_[pos_] == '.')) {
      ++pos_;
    }
    const std::string_view token = text_.substr(begin, pos_ - begin);
    if (token.empty()) return std::nullopt;
    // Starts out as a literal and turns into a number only after the checks below; true, false and
    // null leave text empty.
    JsonSpan span = Starting(JsonSpan::Kind::kLiteral, begin);
    span.end = pos_;
    if (token == "true" || token == "false" || token == "null") return span;
    const char first = token[0];
    if (first != '-' && !std::isdigit(static_cast<unsigned char>(first))) return std::nullopt;
    // Checks which characters occur, not their order, so "1-2" also passes as a number. Code that
    // needs the value must still convert text and check the result, as ReadCounter does.
    for (char c : token) {
      if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != '+' && c != '.' &&
          c != 'e' && c != 'E') {
        return std::nullopt;
      }
    }
    span.kind = JsonSpan::Kind::kNumber;
    span.text = std::string(token);
    return span;
  }

  // Only a view, so the text must outlive the Reader; the finished spans hold offsets and their
  // own strings.
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

// With duplicate keys the first one wins. The pointer refers into this span's members and is valid
// only as long as they are.
const JsonSpan* JsonSpan::Member(std::string_view key) const {
  for (const auto& [name, value] : members) {
    if (name == key) return &value;
  }
  return nullptr;
}

// None both for a missing member and for one that is not a string, so a number is not returned as
// text.
std::optional<std::string> JsonSpan::Text(std::string_view key) const {
  const JsonSpan* value = Member(key);
  if (value == nullptr || value->kind != Kind::kString) return std::nullopt;
  return value->text;
}

std::optional<JsonSpan> ParseJsonSpans(std::string_view text) { return Reader(text).Document(); }

std::string ApplyJsonEdits(std::string text, std::vector<JsonEdit> edits) {
  // From the end backwards, so every edit's offsets still hold when it is made.
  std::sort(edits.begin(), edits.end(), [](const JsonEdit& a, const JsonEdit& b) { return a.begin > b.begin; });
  for (const JsonEdit& edit : edits) text.replace(edit.begin, edit.end - edit.begin, edit.replacement);
  return text;
}

}  // namespace orvantis::engine
