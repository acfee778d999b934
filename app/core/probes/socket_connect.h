#pragma once
// A TCP connect that ends as soon as it succeeds or fails: QCoro's
// waitForConnected waits out its whole limit on a refused connection.

#include <QAbstractSocket>
#include <QHostAddress>

#include <QCoroTask>

#include <chrono>

namespace orvantis::probes {

// True once connected; false on a socket error or when `limit` passes first.
QCoro::Task<bool> connectWithin(QAbstractSocket& socket, QHostAddress address, quint16 port,
                                std::chrono::milliseconds limit);

}  // namespace orvantis::probes
