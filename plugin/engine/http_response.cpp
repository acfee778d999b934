/*
 * Parses an HTTP answer out of a growing receive buffer. ReadHttpResponse waits for the blank line
 * that ends the head, lets ReadHead find the framing, then takes the body by length or through
 * ReadChunks. Nothing is kept between calls, so each call starts again at the first byte of the
 * answer. Callers must check the state before using the response, as status and part of a chunked
 * body may already be filled in an incomplete one.
 */
#include "plugin/engine/http_response.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace orvantis::engine {
namespace {

using State = HttpResponseRead::State;

constexpr std::size_t kMaxBody = 4 * 1024 * 1024;

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values, so bytes above 127 must pass through
           // unsigned char.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

template <typename Number>
bool ReadNumber(std::string_view text, Number& value, int base = 10) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be the number: "12x" stops early and fails.
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

struct Head {
  int status = 0;
  std::optional<std::size_t> length;
  bool chunked = false;
  bool closes = false;
};

std::optional<Head> ReadHead(std::string_view head) {
  Head result;
  std::size_t lineEnd = head.find("\r\n");
  const std::string_view statusLine = head.substr(0, lineEnd);
  // In "HTTP/1.1 200 OK" the version fills positions 0 to 7, the space is at 8 and the status at 9
  // to 11, hence the minimum of 12.
  if (statusLine.substr(0, 7) != "HTTP/1." || statusLine.size() < 12 || statusLine[8] != ' ' ||
      !ReadNumber(statusLine.substr(9, 3), result.status)) {
    return std::nullopt;
  }
  // HTTP/1.0 closes by default; a Connection header read below overrides this.
  result.closes = statusLine.substr(0, 8) == "HTTP/1.0";
  while (lineEnd != std::string_view::npos) {
    const std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    // The last line has no line break left, so lineEnd is npos and substr clamps the length to the
    // rest.
    const std::string_view line = head.substr(start, lineEnd - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = Trim(line.substr(colon + 1));
    if (EqualsIgnoringCase(name, "Content-Length")) {
      std::size_t length = 0;
      if (!ReadNumber(value, length) || length > kMaxBody) return std::nullopt;
      result.length = length;
    } else if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
      result.chunked = EqualsIgnoringCase(value, "chunked");
      if (!result.chunked) return std::nullopt;
    } else if (EqualsIgnoringCase(name, "Connection")) {
      result.closes = EqualsIgnoringCase(value, "close");
    }
  }
  return result;
}

// Decodes chunks from `at`; sets `consumed` past the last chunk's trailer.
State ReadChunks(std::string_view received, std::size_t at, std::string& body, std::size_t& consumed) {
  for (;;) {
    const std::size_t sizeEnd = received.find("\r\n", at);
    if (sizeEnd == std::string_view::npos) return State::kIncomplete;
    std::string_view sizeText = received.substr(at, sizeEnd - at);
    // Anything after a semicolon is a chunk extension and is ignored.
    sizeText = Trim(sizeText.substr(0, sizeText.find(';')));
    std::size_t size = 0;
    // The limit covers the sum of all chunks. The body never exceeds kMaxBody, so the subtraction
    // cannot wrap, and the bounded size keeps the additions below from overflowing.
    if (!ReadNumber(sizeText, size, 16) || size > kMaxBody - body.size()) return State::kMalformed;
    at = sizeEnd + 2;
    if (size == 0) {
      // No trailer fields are expected; the empty line ends the answer.
      const std::size_t end = received.find("\r\n", at);
      if (end == std::string_view::npos) return State::kIncomplete;
      if (end != at) return State::kMalformed;
      consumed = end + 2;
      return State::kComplete;
    }
    if (received.size() < at + size + 2) return State::kIncomplete;
    if (received.substr(at + size, 2) != "\r\n") return State::kMalformed;
    body.append(received.substr(at, size));
    at += size + 2;
  }
}

}  // namespace

HttpResponseRead ReadHttpResponse(std::string_view received) {
  HttpResponseRead read;
  const std::size_t headEnd = received.find("\r\n\r\n");
  if (headEnd == std::string_view::npos) return read;
  const std::optional<Head> head = ReadHead(received.substr(0, headEnd));
  if (!head || (!head->chunked && !head->length)) {
    read.state = State::kMalformed;
    return read;
  }
  read.response.status = head->status;
  read.response.closes = head->closes;
  const std::size_t bodyStart = headEnd + 4;
  // Chunked framing is tested first and so wins over a Content-Length.
  if (head->chunked) {
    read.state = ReadChunks(received, bodyStart, read.response.body, read.consumed);
    return read;
  }
  if (received.size() - bodyStart < *head->length) return read;
  read.response.body = std::string(received.substr(bodyStart, *head->length));
  // Bytes beyond this point are not part of this answer.
  read.consumed = bodyStart + *head->length;
  read.state = State::kComplete;
  return read;
}

}  // namespace orvantis::engine
