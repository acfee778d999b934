// The texts a probe's failure travels as: measurements carry them to the
// service, and a failed connection shows them as its detail.

#include <gtest/gtest.h>

#include "app/core/probes/probe_result.h"

namespace orvantis::probes {
namespace {

TEST(ProbeFailureText, EachFailureKeepsTheTextPeersKnow) {
  struct Case {
    ProbeResult result;
    const char* text;
  } cases[] = {
      {ProbeResult{.delayMs = 42}, ""},
      {ProbeResult::failed(ProbeFailure::timeout), "timeout"},
      {ProbeResult::failed(ProbeFailure::httpStatus, QStringLiteral("503")), "http_status_503"},
      {ProbeResult::failed(ProbeFailure::noServer), "нет сервера"},
      {ProbeResult::failed(ProbeFailure::coreNotListening), "ядро не поднялось"},
      {ProbeResult::failed(ProbeFailure::noFreePorts), "нет свободных портов для замера"},
      {ProbeResult::failed(ProbeFailure::measurementFailed, QStringLiteral("io")), "замер не удался (io)"},
  };
  for (const Case& c : cases) EXPECT_EQ(failureText(c.result), QString::fromUtf8(c.text));
}

}  // namespace
}  // namespace orvantis::probes
