#pragma once
// A UDP peer on 127.0.0.1 for flow-probe tests, served on the Qt event loop:
// it answers every QUIC probe with a Version Negotiation packet (`copies`
// times), as a QUIC server does for an unknown version, or stays silent.

#include <QUdpSocket>

namespace orvantis::probes::testing {

class QuicResponder : public QObject {
  Q_OBJECT

 public:
  // copies = 0: a silent peer that only counts what arrives.
  explicit QuicResponder(int copies);

  quint16 port() const { return socket_.localPort(); }
  int received() const { return received_; }

 private:
  void onDatagrams();

  int copies_;
  QUdpSocket socket_;
  int received_ = 0;
};

}  // namespace orvantis::probes::testing
