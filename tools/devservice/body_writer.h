#pragma once
// Writes a shaped answer's body: the real bytes, then any filler, stopping
// where the shape says, at the pace it says. Never queues more than a small
// window in the socket, so a body without end costs no memory: the next chunk
// goes out when the previous ones have left.

#include <QElapsedTimer>
#include <QObject>
#include <QSslSocket>
#include <QTimer>
#include <functional>
#include <string>

#include "tools/devservice/body_shape.h"

namespace orvantis::devservice {

class BodyWriter : public QObject {
 public:
  // `finished` runs once every byte is queued; never when the shape stalls or
  // has no end. Starts writing at once.
  BodyWriter(QSslSocket* socket, std::string body, const BodyShape& shape, std::function<void()> finished,
             QObject* parent);

 private:
  void pump();
  QByteArray bytesAt(std::int64_t offset, std::int64_t count) const;

  QSslSocket* socket_;
  std::string body_;
  std::int64_t total_;  // body and filler; the largest value for a body without end
  std::int64_t limit_;  // where writing stops
  bool stops_;          // stops at the limit and stays silent
  std::optional<std::int64_t> bytesPerSecond_;
  std::function<void()> finished_;
  std::int64_t sent_ = 0;
  bool done_ = false;
  QElapsedTimer clock_;
  QTimer pace_;
};

}  // namespace orvantis::devservice
