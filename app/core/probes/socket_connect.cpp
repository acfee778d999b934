#include "app/core/probes/socket_connect.h"

#include <QCoroSignal>

#include <memory>

#include "app/core/foundation/latch.h"

namespace orvantis::probes {

QCoro::Task<bool> connectWithin(QAbstractSocket& socket, QHostAddress address, quint16 port,
                                std::chrono::milliseconds limit) {
  auto settled = std::make_shared<Latch>();
  const auto announce = [settled] { settled->fire(); };
  QObject::connect(&socket, &QAbstractSocket::connected, settled.get(), announce);
  QObject::connect(&socket, &QAbstractSocket::errorOccurred, settled.get(), announce);
  socket.connectToHost(address, port);
  if (socket.state() != QAbstractSocket::ConnectedState && socket.state() != QAbstractSocket::UnconnectedState) {
    co_await qCoro(settled.get(), &Latch::firedNow, limit);
  }
  QObject::disconnect(&socket, nullptr, settled.get(), nullptr);
  co_return socket.state() == QAbstractSocket::ConnectedState;
}

}  // namespace orvantis::probes
