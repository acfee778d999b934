#pragma once
// The parts of a URI-shaped share link:
//   scheme://[userinfo@]host[:port][/path][?query][#fragment]
// Only the query values and the fragment are percent-decoded here; the
// readers decide how to decode the user info.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvantis::links {

// "a=1&b=%2F": names compared without regard to case, values decoded.
class QueryParams {
 public:
  QueryParams() = default;
  explicit QueryParams(std::string_view query);

  // The first value of `name`, empty when absent.
  std::string Get(std::string_view name) const;
  bool Has(std::string_view name) const;

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
};

struct LinkUri {
  std::string scheme;  // lower case
  std::string userinfo;
  std::string host;  // IPv6 without its brackets
  std::string port;  // as written; may be empty
  QueryParams query;
  std::string fragment;
};

// Empty when there is no "scheme://", no host, or a bracket is unbalanced.
std::optional<LinkUri> ParseLinkUri(std::string_view link);

// "host:port" or "[v6]:port" (the port may be missing) into host and port.
std::optional<std::pair<std::string, std::string>> SplitHostPort(std::string_view text);

}  // namespace orvantis::links
