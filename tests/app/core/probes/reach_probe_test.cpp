// The layer probe against loopback listeners: it reports each layer it
// reached and stops at the first that fails.

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include "app/core/probes/address_scope.h"
#include "app/core/probes/probe_result.h"
#include "app/core/probes/reach_probe.h"

namespace orvantis::probes {
namespace {

// Each test points the layer probe at a loopback listener that fails at a chosen layer, and checks
// where the list of measurements ends. The layers come in the order dns, tcp, tls, and the first
// failure is the last entry. This helper reduces the list to pairs of layer and error, so a whole
// run can be compared at once, and checks the fields common to every entry on the way. The last
// test covers the address classification on its own.
std::vector<std::pair<QString, std::optional<QString>>> outline(const std::vector<Measurement>& measurements) {
  std::vector<std::pair<QString, std::optional<QString>>> result;
  for (const Measurement& m : measurements) {
    EXPECT_EQ(m.node, QStringLiteral("Node"));
    EXPECT_EQ(m.protocol, QStringLiteral("VLESS"));
    // A delay is present exactly when the layer succeeded.
    EXPECT_EQ(m.delayMs.has_value(), m.ok);
    // No error stands for success. A failed layer that carries no error becomes an empty string,
    // so it cannot be mistaken for one that passed.
    result.emplace_back(m.probe, m.ok ? std::nullopt : std::optional<QString>(m.error.value_or(QString())));
  }
  return result;
}

std::vector<Measurement> reach(quint16 port) {
  return QCoro::waitFor(probeReach(QStringLiteral("127.0.0.1"), QStringLiteral("Node"), QStringLiteral("VLESS"), port));
}

TEST(ProbeReach, StopsAtARefusedConnection) {
  quint16 closed = 0;
  {
    QTcpServer reserve;
    reserve.listen(QHostAddress::LocalHost, 0);
    closed = reserve.serverPort();
  }
  const std::vector<std::pair<QString, std::optional<QString>>> expected{
      {QStringLiteral("dns"), std::nullopt}, {QStringLiteral("tcp"), QStringLiteral("network")}};
  EXPECT_EQ(outline(reach(closed)), expected);
}

TEST(ProbeReach, StopsAtAListenerThatSpeaksNoTls) {
  QTcpServer plain;
  ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
  // Accepts the connection, so tcp passes, then sends bytes that are not a TLS record, so the
  // handshake cannot succeed.
  QObject::connect(&plain, &QTcpServer::newConnection, [&] {
    QTcpSocket* socket = plain.nextPendingConnection();
    socket->write("HTTP/1.1 400 Bad Request\r\n\r\n");
    socket->disconnectFromHost();
  });
  const std::vector<Measurement> measurements = reach(plain.serverPort());
  // Stops the test on a short list, since the checks below index into it.
  ASSERT_EQ(measurements.size(), 3u);
  EXPECT_TRUE(measurements[0].ok);
  EXPECT_EQ(measurements[1].probe, QStringLiteral("tcp"));
  EXPECT_TRUE(measurements[1].ok);
  EXPECT_EQ(measurements[2].probe, QStringLiteral("tls"));
  EXPECT_FALSE(measurements[2].ok);
  EXPECT_TRUE(measurements[2].error.has_value());
}

TEST(ProbeReach, OnlyPublicAddressesWhenTheHostComesFromASubscription) {
  QTcpServer listener;
  ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
  // The final argument limits the probe to public addresses. The port belongs to a live listener,
  // so a closed port cannot be the reason for the failure.
  const std::vector<Measurement> measurements = QCoro::waitFor(
      probeReach(QStringLiteral("127.0.0.1"), QStringLiteral("Node"), QStringLiteral("VLESS"), listener.serverPort(), true));
  const std::vector<std::pair<QString, std::optional<QString>>> expected{{QStringLiteral("dns"), QStringLiteral("private")}};
  EXPECT_EQ(outline(measurements), expected);
  // The address was refused at the dns step, before any connection was attempted.
  EXPECT_FALSE(listener.hasPendingConnections());
}

TEST(AddressScope, LocalNetworksAreNotPublic) {
  struct Case {
    const char* host;
    bool local;
  };
  const Case cases[] = {
      {"127.0.0.1", true},   {"127.8.0.1", true},      {"10.1.2.3", true},       {"172.16.0.1", true},
      {"172.31.255.254", true}, {"172.32.0.1", false}, {"192.168.1.1", true},    {"169.254.10.1", true},
      {"100.64.0.1", true},  {"0.0.0.0", true},        {"::1", true},            {"[::1]", true},
      {"fe80::1", true},     {"fd00::5", true},        {"::ffff:10.0.0.1", true}, {"localhost", true},
      {"a.localhost", true}, {"8.8.8.8", false},       {"2001:4860::8888", false}, {"example.com", false},
  };
  for (const Case& c : cases) EXPECT_EQ(namesLocalNetwork(QString::fromLatin1(c.host)), c.local) << c.host;
}

}  // namespace
}  // namespace orvantis::probes
