#pragma once
// One HTTP/1.1 request as parsed, and one answer as written.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvantis::devservice {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method;
  std::string path;   // the target before "?"
  std::string query;  // after "?", without it
  HeaderList headers; // names in lower case
  std::string body;
  bool peerIsLoopback = false;

  // The first value of a header, looked up by its lower-case name.
  std::optional<std::string> header(std::string_view lowerCaseName) const {
    for (const auto& [name, value] : headers) {
      if (name == lowerCaseName) return value;
    }
    return std::nullopt;
  }
};

struct HttpResponse {
  int status = 200;
  HeaderList headers;  // may repeat a name (Set-Cookie)
  std::string body;
};

}  // namespace orvantis::devservice
