#pragma once
// An HTTPS GET read as the bytes come, for answers an ordinary client would
// refuse or never finish: a length that lies, a body without end, silence
// part way through.

#include <QByteArray>
#include <chrono>
#include <optional>
#include <string>

namespace orvantis::testing {

struct RawAnswer {
  enum class End { closed, enough, silent };

  QByteArray head;  // status line and headers, without the blank line; empty when no head came
  QByteArray body;  // every byte after the head
  End end = End::closed;

  int status() const;
  // The first value of a header.
  std::optional<QByteArray> header(const QByteArray& name) const;
};

// Sends GET `path` to `authority` ("127.0.0.1:P"), trusting only the CA at
// `caPath`, and reads until the server closes, `enough` body bytes came (the
// reader then closes) or nothing came for `quiet`.
RawAnswer rawGet(const std::string& caPath, const std::string& authority, const std::string& path, qint64 enough,
                 std::chrono::milliseconds quiet);

}  // namespace orvantis::testing
