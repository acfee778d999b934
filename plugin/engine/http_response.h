#pragma once
// Reading one HTTP/1.1 answer from the bytes received so far on a kept
// connection: the status, and the body framed by Content-Length or by chunked
// transfer coding (a Go server chunks answers it did not size up front).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvantis::engine {

struct HttpResponse {
  int status = 0;
  std::string body;
  bool closes = false;  // the server ends the connection after this answer
};

struct HttpResponseRead {
  enum class State { kIncomplete, kComplete, kMalformed } state = State::kIncomplete;
  HttpResponse response;
  std::size_t consumed = 0;  // bytes of `received` the complete answer took
};

// A body framed by neither header runs to the connection's end and is
// refused here: it could not be told apart from a cut answer.
HttpResponseRead ReadHttpResponse(std::string_view received);

}  // namespace orvantis::engine
