#pragma once
// Incremental HTTP/1.1 request parsing from a byte stream: request line,
// headers, a Content-Length body. Chunked bodies are not accepted.

#include <optional>
#include <string>

#include "tools/devservice/http_message.h"

namespace orvantis::devservice {

class HttpRequestParser {
 public:
  static constexpr std::size_t kMaxHeaderBytes = 32 * 1024;
  static constexpr std::size_t kMaxBodyBytes = 1024 * 1024;

  void feed(std::string_view bytes) { buffer_.append(bytes); }

  // A complete request taken off the buffer, none while more bytes are needed.
  // After an error, error() holds the status to answer with and nothing more is parsed.
  std::optional<HttpRequest> next();

  std::optional<int> error() const { return error_; }

 private:
  std::optional<HttpRequest> fail(int status);

  std::string buffer_;
  std::optional<int> error_;
};

}  // namespace orvantis::devservice
