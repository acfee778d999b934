/*
 * Feeds a response body into a TLS socket piece by piece. The constructor turns the shape into a
 * total and a stopping point, then calls pump(), which the socket's written signals and, for a
 * paced body, a timer call again. Each call resumes from sent_, and done_ keeps the end from being
 * handled twice.
 */
#include "tools/devservice/body_writer.h"

#include <algorithm>
#include <limits>

namespace orvantis::devservice {
namespace {

constexpr std::int64_t kChunk = 16 * 1024;
constexpr std::int64_t kWindow = 64 * 1024;
constexpr int kPaceMs = 50;
constexpr char kFiller = 'X';

}  // namespace

BodyWriter::BodyWriter(QSslSocket* socket, std::string body, const BodyShape& shape, std::function<void()> finished,
                       QObject* parent)
    : QObject(parent),
      socket_(socket),
      body_(std::move(body)),
      total_(shape.endless ? std::numeric_limits<std::int64_t>::max()
                           : static_cast<std::int64_t>(body_.size()) + shape.extraBytes),
      limit_(std::min(total_, shape.stallAfterBytes.value_or(total_))),
      stops_(shape.stallAfterBytes.has_value()),
      bytesPerSecond_(shape.bytesPerSecond),
      finished_(std::move(finished)) {
  // Plain bytes leave the socket's buffer when encrypted, encrypted ones when
  // the kernel takes them: either frees room in the window.
  connect(socket_, &QSslSocket::bytesWritten, this, [this] { pump(); });
  connect(socket_, &QSslSocket::encryptedBytesWritten, this, [this] { pump(); });
  if (bytesPerSecond_) {
    connect(&pace_, &QTimer::timeout, this, [this] { pump(); });
    pace_.start(kPaceMs);
  }
  // Must start before the first pump(), which reads the elapsed time when a rate is set.
  clock_.start();
  pump();
}

QByteArray BodyWriter::bytesAt(std::int64_t offset, std::int64_t count) const {
  QByteArray bytes(static_cast<qsizetype>(count), kFiller);
  const auto bodySize = static_cast<std::int64_t>(body_.size());
  if (offset < bodySize) std::copy_n(body_.data() + offset, std::min(count, bodySize - offset), bytes.data());
  return bytes;
}

void BodyWriter::pump() {
  while (sent_ < limit_ && socket_->bytesToWrite() + socket_->encryptedBytesToWrite() < kWindow) {
    std::int64_t chunk = std::min(kChunk, limit_ - sent_);
    if (bytesPerSecond_) {
      // Counts from the start, not per tick, so a late tick catches up: at 1000 bytes per second
      // with 50 sent, 200 ms allows 150 more.
      const auto due = static_cast<std::int64_t>(static_cast<double>(*bytesPerSecond_) * clock_.elapsed() / 1000.0);
      const std::int64_t allowed = due - sent_;
      if (allowed <= 0) return;
      chunk = std::min(chunk, allowed);
    }
    if (socket_->write(bytesAt(sent_, chunk)) != chunk) return;  // the peer is gone
    sent_ += chunk;
  }
  if (sent_ < limit_ || done_) return;
  done_ = true;
  pace_.stop();
  // A short or empty body can get here inside the constructor, so finished_ may run before the
  // caller has the new object's pointer.
  if (!stops_) finished_();
}

}  // namespace orvantis::devservice
