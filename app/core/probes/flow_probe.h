#pragma once
// UDP through the core: a burst of QUIC probes sent through the SOCKS5 UDP
// relay of a local SOCKS inbound, timed until the far side's Version
// Negotiation answers come back.
//
// Every probe has a waiter under its id. A waiter completes exactly once: an
// answer stops its timer and removes it; its time-out removes it too; a
// second answer finds nothing and is ignored.

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/probes/socks_udp_relay.h"

class QTcpSocket;
class QTimer;
class QUdpSocket;

namespace orvantis::probes {

struct FlowSample {
  std::vector<int> roundTripsMs;  // of the answered probes, in answer order
  int lost = 0;

  bool empty() const { return roundTripsMs.empty() && lost == 0; }
  // The upper middle of the sorted times; none without answers.
  std::optional<int> median() const;
  std::optional<int> worst() const;
};

class FlowProbe : public QObject {
  Q_OBJECT

 public:
  static constexpr int kBurst = 10;

  // Where the probes go: by default a public QUIC endpoint.
  explicit FlowProbe(QHostAddress target = QHostAddress(QStringLiteral("1.1.1.1")), quint16 targetPort = 443);
  ~FlowProbe() override;

  // Opens the SOCKS control connection to 127.0.0.1:socksPort, asks
  // for UDP ASSOCIATE and binds the local UDP socket; false (and down) on any
  // failure, and for a relay that is not on loopback. Only datagrams from the
  // relay are read.
  QCoro::Task<bool> open(quint16 socksPort);
  // Ten probes 100 ms apart, each waited for 900 ms; empty when down.
  QCoro::Task<FlowSample> burst();
  // Completes every waiter as lost and closes both sockets.
  void close();

  bool up() const { return udp_ && relay_; }
  // Waiters not completed yet.
  std::size_t waiting() const { return waiters_.size(); }

 private:
  struct Burst;
  struct Waiter {
    QElapsedTimer stopwatch;
    QTimer* timer = nullptr;
    std::shared_ptr<Burst> burst;
  };
  struct LaterDeleter {
    void operator()(QObject* object) const;
  };

  QString registerWaiter(const std::shared_ptr<Burst>& burst, const QByteArray& id);
  void complete(const QString& key, bool answered);
  void onDatagrams();

  QHostAddress target_;
  quint16 targetPort_;
  std::map<QString, Waiter> waiters_;
  std::unique_ptr<QTcpSocket, LaterDeleter> control_;
  std::unique_ptr<QUdpSocket, LaterDeleter> udp_;
  std::optional<RelayEndpoint> relay_;
};

}  // namespace orvantis::probes
