/*
 * Checks how one HTTP response is framed at the start of a buffer that may hold too little or too
 * much. ReadHttpResponse reports a complete response, one that needs more bytes, or one that is
 * malformed, and for a complete one also how many bytes it took.
 */
#include "plugin/engine/http_response.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvantis::engine {
namespace {

using State = HttpResponseRead::State;

struct Case {
  const char* name;
  std::string received;
  State state;
  // This field and those after it are compared only for complete responses; the other rows just
  // fill them in.
  int status = 0;
  std::string body;
  bool closes = false;
  std::size_t consumed = 0;
};

TEST(ReadHttpResponse, FramesTheBodyByLengthOrByChunks) {
  // The lower-case header name shows that names match in any case. The length of 4 covers the
  // braces and the line break after them.
  const std::string sized = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\ncontent-length: 4\r\n\r\n{}\r\n";
  // Chunk sizes are hexadecimal: 5 bytes, then b for 11 bytes, whose extension after the semicolon
  // is ignored. Joined, they give {"a": 123456789}.
  const std::string chunked =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{\"a\":\r\nb;ext=1\r\n 123456789}\r\n0\r\n\r\n";
  const std::string busy = "HTTP/1.1 503 Busy\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  const std::string old = "HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nx";
  // The consumed count must stop at the end of the first response, even when the next one has
  // begun. Cutting 5 characters off the chunked text removes exactly the final zero-size chunk.
  const std::vector<Case> cases = {
      {"sized", sized, State::kComplete, 200, "{}\r\n", false, sized.size()},
      {"sized, the next answer's start after it", sized + "HTTP/1.1", State::kComplete, 200, "{}\r\n", false,
       sized.size()},
      {"chunked, with a chunk extension", chunked, State::kComplete, 200, "{\"a\": 123456789}", false,
       chunked.size()},
      {"an error status is read too", busy, State::kComplete, 503, "", true, busy.size()},
      {"HTTP/1.0 closes", old, State::kComplete, 200, "x", true, old.size()},
      {"head not finished", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n", State::kIncomplete, 0, "", false, 0},
      {"body not all there", sized.substr(0, sized.size() - 1), State::kIncomplete, 0, "", false, 0},
      {"last chunk missing", chunked.substr(0, chunked.size() - 5), State::kIncomplete, 0, "", false, 0},
      {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", State::kMalformed, 0, "", false, 0},
      {"status not a number", "HTTP/1.1 2x0 OK\r\nContent-Length: 0\r\n\r\n", State::kMalformed, 0, "", false, 0},
      {"no framing (runs to the close)", "HTTP/1.1 200 OK\r\n\r\nbody", State::kMalformed, 0, "", false, 0},
      {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 4x\r\n\r\nbody", State::kMalformed, 0, "", false, 0},
      {"another transfer coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n", State::kMalformed, 0, "", false, 0},
      {"chunk size not hexadecimal", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", State::kMalformed, 0, "", false, 0},
      {"chunk longer than announced",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n0\r\n\r\n", State::kMalformed, 0, "", false, 0},
  };
  for (const Case& c : cases) {
    const HttpResponseRead read = ReadHttpResponse(c.received);
    ASSERT_EQ(read.state, c.state) << c.name;
    if (c.state != State::kComplete) continue;
    EXPECT_EQ(read.response.status, c.status) << c.name;
    EXPECT_EQ(read.response.body, c.body) << c.name;
    EXPECT_EQ(read.response.closes, c.closes) << c.name;
    EXPECT_EQ(read.consumed, c.consumed) << c.name;
  }
}

}  // namespace
}  // namespace orvantis::engine
