/*
 * Cuts HTTP requests out of a growing byte buffer. Each call of next() starts at the first
 * buffered byte and removes a request only once its headers and body are complete, so a partial
 * request is parsed again when more bytes have come. Bytes behind a finished request stay for the
 * following call, which keeps pipelined requests in order. The first malformed or oversized
 * request sets a lasting error status.
 */
#include "tools/devservice/http_request_parser.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace orvantis::devservice {
namespace {

std::string lower(std::string_view text) {
  std::string result(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF.
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool isToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
  });
}

}  // namespace

// Returns none just as an incomplete request does, so callers must look at error() to tell the two
// apart.
std::optional<HttpRequest> HttpRequestParser::fail(int status) {
  error_ = status;
  buffer_.clear();
  return std::nullopt;
}

std::optional<HttpRequest> HttpRequestParser::next() {
  if (error_) return std::nullopt;
  const std::size_t headerEnd = buffer_.find("\r\n\r\n");
  if (headerEnd == std::string::npos) {
    if (buffer_.size() > kMaxHeaderBytes) return fail(431);
    return std::nullopt;
  }
  // The end of the headers may arrive together with too many bytes before it, so the limit is
  // needed here too.
  if (headerEnd > kMaxHeaderBytes) return fail(431);

  // A view into buffer_: whatever the request keeps must be copied before the erase at the end.
  const std::string_view head(buffer_.data(), headerEnd);
  const std::size_t lineEnd = head.find("\r\n");
  const std::string_view requestLine = head.substr(0, lineEnd);
  const std::size_t firstSpace = requestLine.find(' ');
  const std::size_t secondSpace = requestLine.find(' ', firstSpace + 1);
  if (firstSpace == std::string_view::npos || secondSpace == std::string_view::npos ||
      requestLine.find(' ', secondSpace + 1) != std::string_view::npos) {
    return fail(400);
  }
  HttpRequest request;
  request.method = std::string(requestLine.substr(0, firstSpace));
  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is 6 characters from 4,
  // giving path "/a" and query "b=1".
  const std::string_view target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  const std::string_view version = requestLine.substr(secondSpace + 1);
  if (!isToken(request.method) || target.empty() || target.front() != '/') return fail(400);
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return fail(505);
  const std::size_t question = target.find('?');
  request.path = std::string(target.substr(0, question));
  if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));

  std::size_t position = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
  while (position < head.size()) {
    std::size_t end = head.find("\r\n", position);
    if (end == std::string_view::npos) end = head.size();
    const std::string_view line = head.substr(position, end - position);
    const std::size_t colon = line.find(':');
    // The token check also refuses empty names, a space before the colon and continuation lines
    // that begin with a space.
    if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) return fail(400);
    request.headers.emplace_back(lower(line.substr(0, colon)), std::string(trim(line.substr(colon + 1))));
    position = end + 2;
  }

  if (request.header("transfer-encoding")) return fail(501);
  std::size_t bodySize = 0;
  if (const auto length = request.header("content-length")) {
    const auto [end, problem] = std::from_chars(length->data(), length->data() + length->size(), bodySize);
    // The whole value must be digits: an empty value, "12x", "-1" or an overflowing number gives
    // 400.
    if (problem != std::errc() || end != length->data() + length->size()) return fail(400);
    if (bodySize > kMaxBodyBytes) return fail(413);
  }
  const std::size_t bodyStart = headerEnd + 4;
  // Nothing has been taken off the buffer yet, so waiting for the rest of the body loses no bytes.
  if (buffer_.size() - bodyStart < bodySize) return std::nullopt;
  request.body = buffer_.substr(bodyStart, bodySize);
  buffer_.erase(0, bodyStart + bodySize);
  return request;
}

}  // namespace orvantis::devservice
