// The UDP flow probe through the real core's SOCKS inbound (UDP ASSOCIATE)
// and a VLESS server on loopback, to a QUIC-like peer that answers or not.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/core/probes/flow_probe.h"
#include "app/core/probes/probe_core.h"
#include "app/core/probes/probe_shifts.h"
#include "app/core/vpn_config/local_ports.h"
#include "app/core/vpn_config/prepare_config.h"
#include "tests/app/core/probes/core_fixture.h"
#include "tests/app/core/probes/quic_responder.h"
#include "tests/support/loopback_socket.h"

namespace orvantis::probes {
namespace {

using namespace std::chrono_literals;

class FlowProbeThroughTheCore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ready());
    const std::string config = testing::vlessConfig(server.port()).toStdString();
    shift = reserveProbeShift(config);
    ASSERT_TRUE(shift);
    socksPort = static_cast<quint16>(vpn::socksPortOf(config) + shift->value());
    core = ProbeCore::create(QString::fromStdString(vpn::prepareCoreConfig(config, shift->value())));
    ASSERT_TRUE(core);
    ASSERT_TRUE(QCoro::waitFor(core->start(QStringLiteral(ORVANTIS_CORE_PATH))));
    ASSERT_TRUE(orvantis::testing::WaitForLoopbackListener(socksPort, 10s));
  }
  void TearDown() override {
    if (core) QCoro::waitFor(core->end());
  }

  // Order matters: the server is initialized from this folder's path, and destruction runs in
  // reverse, so the core goes before its shift, then the server, then the folder.
  QTemporaryDir folder;
  orvantis::testing::LoopbackVlessServer server{folder.path().toStdString()};
  std::optional<ProbeShift> shift;
  std::unique_ptr<ProbeCore> core;
  quint16 socksPort = 0;
};

TEST_F(FlowProbeThroughTheCore, EveryAnswerCompletesItsWaiterOnce) {
  testing::QuicResponder peer(/*copies=*/2);  // every answer arrives twice
  FlowProbe probe(QHostAddress::LocalHost, peer.port());
  ASSERT_TRUE(QCoro::waitFor(probe.open(socksPort)));
  EXPECT_TRUE(probe.up());

  const FlowSample sample = QCoro::waitFor(probe.burst());
  EXPECT_EQ(peer.received(), FlowProbe::kBurst);
  EXPECT_EQ(sample.roundTripsMs.size(), static_cast<std::size_t>(FlowProbe::kBurst));
  EXPECT_EQ(sample.lost, 0);
  EXPECT_EQ(probe.waiting(), 0u);
  for (int rtt : sample.roundTripsMs) EXPECT_GE(rtt, 0);

  // The relay stays up for the next burst.
  const FlowSample again = QCoro::waitFor(probe.burst());
  EXPECT_EQ(again.lost, 0);
  EXPECT_EQ(peer.received(), 2 * FlowProbe::kBurst);
}

TEST_F(FlowProbeThroughTheCore, ASilentPeerTimesOutEveryWaiterAndRemovesIt) {
  testing::QuicResponder peer(/*copies=*/0);
  FlowProbe probe(QHostAddress::LocalHost, peer.port());
  ASSERT_TRUE(QCoro::waitFor(probe.open(socksPort)));

  const FlowSample sample = QCoro::waitFor(probe.burst());
  EXPECT_EQ(peer.received(), FlowProbe::kBurst);  // they did arrive, nobody answered
  EXPECT_TRUE(sample.roundTripsMs.empty());
  EXPECT_EQ(sample.lost, FlowProbe::kBurst);
  EXPECT_EQ(probe.waiting(), 0u);
}

TEST_F(FlowProbeThroughTheCore, LoweringMidBurstCountsTheRestAsLost) {
  testing::QuicResponder peer(/*copies=*/0);
  FlowProbe probe(QHostAddress::LocalHost, peer.port());
  ASSERT_TRUE(QCoro::waitFor(probe.open(socksPort)));
  auto burst = probe.burst();
  ASSERT_TRUE(testing::spinUntil([&] { return peer.received() >= 3; }, 5s));
  probe.close();
  EXPECT_FALSE(probe.up());
  EXPECT_EQ(probe.waiting(), 0u);
  const FlowSample sample = QCoro::waitFor(std::move(burst));
  EXPECT_EQ(sample.lost, FlowProbe::kBurst);
  EXPECT_LT(peer.received(), FlowProbe::kBurst);
}

TEST(FlowProbe, StaysDownWithoutASocksInbound) {
  FlowProbe probe;
  EXPECT_FALSE(QCoro::waitFor(probe.open(orvantis::testing::FreeLoopbackPort())));
  EXPECT_FALSE(probe.up());
  EXPECT_TRUE(QCoro::waitFor(probe.burst()).empty());
}

}  // namespace
}  // namespace orvantis::probes
