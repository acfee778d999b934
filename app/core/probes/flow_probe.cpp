#include "app/core/probes/flow_probe.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <QCoroAbstractSocket>
#include <QCoroSignal>
#include <QCoroTimer>

#include <algorithm>

#include "app/core/foundation/latch.h"
#include "app/core/probes/quic_probe_packet.h"
#include "app/core/probes/socket_connect.h"

namespace orvantis::probes {
namespace {

using namespace std::chrono_literals;

constexpr auto kSocksWait = 3000ms;
constexpr auto kAnswerWait = 900ms;
constexpr auto kProbeGap = 100ms;
// Every waiter ends by its own timer long before this; it only bounds the wait.
constexpr auto kBurstWait = kAnswerWait + kProbeGap * FlowProbe::kBurst + 2000ms;

// The buffer is filled in 32-bit words, so kConnectionIdSize must be a multiple of 4 for the whole
// id to be random.
QByteArray randomId() {
  QByteArray id(kConnectionIdSize, '\0');
  QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(id.data()), kConnectionIdSize / 4);
  return id;
}

// TCP may deliver an answer in pieces, hence the loop. The limit applies to each wait, not to the
// whole read, and bytes beyond size stay buffered for the next call.
QCoro::Task<std::optional<QByteArray>> readExactly(QTcpSocket& socket, qint64 size) {
  while (socket.bytesAvailable() < size) {
    auto socketWaits = qCoro(socket);  // named: gcc 12 ends awaited temporaries too early
    if (!co_await socketWaits.waitForReadyRead(kSocksWait)) co_return std::nullopt;
  }
  co_return socket.read(size);
}

}  // namespace

struct FlowProbe::Burst {
  std::vector<int> times;
  int outstanding = 0;
  Latch settled;
};

// Deletion is put off because opustit can run inside the control socket's own disconnected signal.
void FlowProbe::LaterDeleter::operator()(QObject* object) const { object->deleteLater(); }

// Sorts a copy, so roundTripsMs keeps its answer order. For 30, 10, 20, 40 the index is 4 / 2 = 2,
// which gives 30.
std::optional<int> FlowSample::median() const {
  if (roundTripsMs.empty()) return std::nullopt;
  std::vector<int> sorted = roundTripsMs;
  std::sort(sorted.begin(), sorted.end());
  return sorted[sorted.size() / 2];
}

std::optional<int> FlowSample::worst() const {
  if (roundTripsMs.empty()) return std::nullopt;
  return *std::max_element(roundTripsMs.begin(), roundTripsMs.end());
}

FlowProbe::FlowProbe(QHostAddress target, quint16 targetPort) : target_(std::move(target)), targetPort_(targetPort) {}

FlowProbe::~FlowProbe() { close(); }

QCoro::Task<bool> FlowProbe::open(quint16 socksPort) {
  close();
  std::unique_ptr<QTcpSocket, LaterDeleter> control(new QTcpSocket());
  if (!co_await connectWithin(*control, QHostAddress(QHostAddress::LocalHost), socksPort, kSocksWait)) {
    co_return false;
  }

  control->write(QByteArray("\x05\x01\x00", 3));
  const std::optional<QByteArray> method = co_await readExactly(*control, 2);
  if (method != QByteArray("\x05\x00", 2)) co_return false;

  control->write(QByteArray("\x05\x03\x00\x01\x00\x00\x00\x00\x00\x00", 10));
  const std::optional<QByteArray> reply = co_await readExactly(*control, 10);
  const std::optional<RelayEndpoint> relay = reply ? relayFromAssociateReply(*reply, socksPort) : std::nullopt;
  // The relay is the local core's; probes never go to a relay elsewhere.
  if (!relay || !relay->address.isLoopback()) co_return false;

  std::unique_ptr<QUdpSocket, LaterDeleter> udp(new QUdpSocket());
  if (!udp->bind(QHostAddress::AnyIPv4, 0)) co_return false;
  connect(udp.get(), &QUdpSocket::readyRead, this, &FlowProbe::onDatagrams);
  // The relay lives only as long as the control connection.
  connect(control.get(), &QTcpSocket::disconnected, this, &FlowProbe::close);
  control_ = std::move(control);
  udp_ = std::move(udp);
  relay_ = relay;
  co_return true;
}

QCoro::Task<FlowSample> FlowProbe::burst() {
  if (!up()) co_return FlowSample{};
  auto burst = std::make_shared<Burst>();
  for (int i = 0; i < kBurst && up(); ++i) {
    if (i > 0) co_await QCoro::sleepFor(kProbeGap);
    if (!up()) break;
    const QByteArray id = randomId();
    const QString key = registerWaiter(burst, id);
    const QByteArray packet = wrapForRelay(target_, targetPort_, quicVersionProbe(randomId(), id));
    if (udp_->writeDatagram(packet, relay_->address, relay_->port) < 0) complete(key, false);
  }
  if (burst->outstanding > 0) co_await qCoro(&burst->settled, &Latch::firedNow, kBurstWait);
  co_return FlowSample{burst->times, kBurst - static_cast<int>(burst->times.size())};
}

void FlowProbe::close() {
  std::vector<QString> keys;
  for (const auto& entry : waiters_) keys.push_back(entry.first);
  for (const QString& key : keys) complete(key, false);
  if (udp_) udp_->disconnect(this);
  udp_.reset();
  relay_.reset();
  if (control_) {
    control_->disconnect(this);
    control_->abort();
  }
  control_.reset();
}

QString FlowProbe::registerWaiter(const std::shared_ptr<Burst>& burst, const QByteArray& id) {
  const QString key = QString::fromLatin1(id.toHex());
  Waiter waiter;
  waiter.stopwatch.start();
  waiter.burst = burst;
  waiter.timer = new QTimer(this);
  waiter.timer->setSingleShot(true);
  connect(waiter.timer, &QTimer::timeout, this, [this, key] { complete(key, false); });
  waiter.timer->start(kAnswerWait);
  waiters_.emplace(key, std::move(waiter));
  ++burst->outstanding;
  return key;
}

void FlowProbe::complete(const QString& key, bool answered) {
  const auto found = waiters_.find(key);
  if (found == waiters_.end()) return;
  Waiter waiter = std::move(found->second);
  waiters_.erase(found);
  waiter.timer->stop();
  // Possibly inside its own timeout signal, so not deleted at once.
  waiter.timer->deleteLater();
  if (answered) waiter.burst->times.push_back(static_cast<int>(waiter.stopwatch.elapsed()));
  if (--waiter.burst->outstanding == 0) waiter.burst->settled.fire();
}

void FlowProbe::onDatagrams() {
  // udp_ and relay_ are tested again on each pass because complete can wake code that calls
  // opustit.
  while (udp_ && udp_->hasPendingDatagrams()) {
    const QNetworkDatagram datagram = udp_->receiveDatagram();
    // The tolerant comparison lets an IPv4 address match its IPv4-mapped IPv6 form. The sender's
    // port is not compared.
    if (!relay_ || !datagram.senderAddress().isEqual(relay_->address, QHostAddress::TolerantConversion)) continue;
    const std::optional<QByteArray> payload = unwrapFromRelay(datagram.data());
    const std::optional<QByteArray> id = payload ? versionNegotiationId(*payload) : std::nullopt;
    if (id) complete(QString::fromLatin1(id->toHex()), true);
  }
}

}  // namespace orvantis::probes
