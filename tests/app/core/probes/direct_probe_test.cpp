// Timed requests to a check endpoint on loopback: what counts as an answer,
// the body limit, and how failures are named.

#include <gtest/gtest.h>

#include <QTcpServer>

#include "app/core/probes/baseline_probe.h"
#include "app/core/probes/direct_probe.h"
#include "app/core/probes/tunnel_measure.h"
#include "tests/app/core/probes/check_endpoint.h"

namespace orvantis::probes {
namespace {

using namespace std::chrono_literals;
using testing::CheckAnswer;
using testing::CheckEndpoint;

// The tests start a CheckEndpoint whose handler picks an answer by request path, then block on the
// probe's coroutine until it yields a ProbeResult. This helper passes no proxy port, so its
// requests go straight to the endpoint. A result carries either a delay or an error category, and
// the tests compare both. The last tests call the baseline and tunnel measurements directly, which
// work on the same kind of endpoint.
ProbeResult probe(const QUrl& url, std::chrono::milliseconds timeout = 5s) {
  return QCoro::waitFor(probeDirect({.url = url, .timeout = timeout, .proxyPort = std::nullopt}));
}

TEST(ProbeDirect, StatusAndBodyDecideTheOutcome) {
  CheckEndpoint endpoint([](const QByteArray& path) {
    if (path == "/generate_204") return CheckAnswer::with(204);
    if (path == "/ok") return CheckAnswer::with(200, "fine");
    if (path == "/moved") return CheckAnswer::with(302);
    if (path == "/missing") return CheckAnswer::with(404);
    if (path == "/exactly-limit") return CheckAnswer::with(200, QByteArray(kMaxProbeBody, 'a'));
    if (path == "/over-limit") return CheckAnswer::with(200, QByteArray(kMaxProbeBody + 1, 'a'));
    return CheckAnswer::with(200);
  });
  struct Case {
    const char* path;
    const char* failure;  // empty: a delay
  };
  const Case cases[] = {
      {"/generate_204", ""},
      {"/ok", ""},
      {"/moved", ""},  // not followed, and 3xx is an answer
      {"/missing", "http_status_404"},
      {"/exactly-limit", ""},
      {"/over-limit", "http"},
  };
  for (const Case& c : cases) {
    const ProbeResult result = probe(endpoint.url(QString::fromLatin1(c.path)));
    EXPECT_EQ(failureText(result), QString::fromLatin1(c.failure)) << c.path;
    EXPECT_EQ(result.delayMs >= 1, !*c.failure) << c.path;
  }
}

TEST(ProbeDirect, TheCheckPathMustAnswer204) {
  CheckEndpoint endpoint([](const QByteArray&) { return CheckAnswer::with(200, "captive portal"); });
  EXPECT_EQ(probe(endpoint.url()), ProbeResult::failed(ProbeFailure::httpStatus, QStringLiteral("200")));
}

TEST(ProbeDirect, FailuresAreNamedByCategory) {
  CheckEndpoint silent([](const QByteArray&) { return CheckAnswer::silence(); });
  EXPECT_EQ(probe(silent.url(), 300ms), ProbeResult::failed(ProbeFailure::timeout));

  quint16 closedPort = 0;
  {
    QTcpServer reserve;
    reserve.listen(QHostAddress::LocalHost, 0);
    closedPort = reserve.serverPort();
  }
  EXPECT_EQ(probe(QUrl(QStringLiteral("http://127.0.0.1:%1/generate_204").arg(closedPort))),
            ProbeResult::failed(ProbeFailure::network));
}

TEST(ProbeDirect, EveryProbeOpensItsOwnConnection) {
  CheckEndpoint endpoint;
  for (int i = 0; i < 3; ++i) EXPECT_GE(probe(endpoint.url()).delayMs, 1);
  EXPECT_EQ(endpoint.requests(), 3);
}

TEST(MeasureBaseline, ReportsTheDirectPath) {
  CheckEndpoint endpoint;
  const Measurement ok = QCoro::waitFor(measureBaseline(endpoint.url()));
  EXPECT_EQ(ok.node, QStringLiteral("без VPN"));
  EXPECT_EQ(ok.protocol, QStringLiteral("напрямую"));
  EXPECT_EQ(ok.probe, QStringLiteral("baseline"));
  EXPECT_TRUE(ok.ok);
  // A missing delay becomes 0 and fails the check.
  EXPECT_GE(ok.delayMs.value_or(0), 1);

  CheckEndpoint wrong([](const QByteArray&) { return CheckAnswer::with(500); });
  const Measurement failed = QCoro::waitFor(measureBaseline(wrong.url()));
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.delayMs, std::nullopt);
  EXPECT_EQ(failed.error, QStringLiteral("http_status_500"));
}

TEST(MeasureTunnel, NeedsASelectedServer) {
  CheckEndpoint endpoint;
  EXPECT_EQ(QCoro::waitFor(measureTunnel(endpoint.url(), std::nullopt)), ProbeResult::failed(ProbeFailure::noServer));
  EXPECT_EQ(endpoint.requests(), 0);
}

}  // namespace
}  // namespace orvantis::probes
