#pragma once
// A connectivity-check endpoint on 127.0.0.1 for tests, served on the Qt
// event loop: every request gets the answer that `answerFor` gives for its
// path (by default 204 without a body), or none at all when told to stay silent.

#include <QByteArray>
#include <QTcpServer>
#include <QUrl>

#include <functional>

namespace orvantis::probes::testing {

struct CheckAnswer {
  int status = 204;
  QByteArray body;
  bool silent = false;  // accept, read, never answer

  static CheckAnswer with(int status, QByteArray body = {}) { return {status, std::move(body), false}; }
  static CheckAnswer silence() { return {0, {}, true}; }
};

class CheckEndpoint : public QObject {
  Q_OBJECT

 public:
  explicit CheckEndpoint(std::function<CheckAnswer(const QByteArray& path)> answerFor = {});

  QUrl url(const QString& path = QStringLiteral("/generate_204")) const;
  quint16 port() const { return server_.serverPort(); }
  int requests() const { return requests_; }

 private:
  void onConnection();

  std::function<CheckAnswer(const QByteArray& path)> answerFor_;
  QTcpServer server_;
  int requests_ = 0;
};

}  // namespace orvantis::probes::testing
