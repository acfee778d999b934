/*
 * Gets traffic totals from the core by sending one fixed GET over a kept connection and parsing
 * the JSON body that comes back. ReadProxyTraffic chooses between reusing and reopening the
 * connection, and Exchange does one request and answer. Exchange closes the connection on every
 * failure, so an open one is ready for the next request.
 */
#include "plugin/engine/metrics_client.h"

#include "plugin/engine/debug_vars.h"
#include "plugin/engine/http_response.h"

namespace orvantis::engine {
namespace {

constexpr std::chrono::milliseconds kConnectLimit{500};
constexpr std::chrono::seconds kAnswerLimit{2};
constexpr char kRequest[] = "GET /debug/vars HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: application/json\r\n\r\n";

}  // namespace

MetricsClient::Outcome MetricsClient::ReadProxyTraffic(TrafficTotals& totals) {
  // A kept connection the core closed meanwhile fails once; a fresh one decides.
  std::optional<std::string> body = connection_.IsOpen() ? Exchange() : std::nullopt;
  if (!body) {
    if (!connection_.Open(port_, kConnectLimit)) return Outcome::kUnreachable;
    body = Exchange();
  }
  const std::optional<TrafficTotals> read = body ? ProxyTrafficFromDebugVars(*body) : std::nullopt;
  if (!read) return Outcome::kFailed;
  totals = *read;
  return Outcome::kRead;
}

std::optional<std::string> MetricsClient::Exchange() {
  received_.clear();
  if (!connection_.Send(kRequest)) {
    connection_.Close();
    return std::nullopt;
  }
  const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
  // An answer may arrive in pieces, so the whole buffer is parsed again after each one. The pieces
  // share one deadline: after 1500 ms, the next receive gets at most 500 ms.
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !connection_.Receive(received_, left)) break;
    const HttpResponseRead read = ReadHttpResponse(received_);
    if (read.state == HttpResponseRead::State::kIncomplete) continue;
    if (read.state == HttpResponseRead::State::kMalformed || read.response.status != 200) break;
    // Nothing is asked before this answer is read, so nothing may follow it.
    if (read.response.closes || read.consumed != received_.size()) connection_.Close();
    return read.response.body;
  }
  // Closed so that a late answer cannot be taken for the answer to the next request.
  connection_.Close();
  return std::nullopt;
}

}  // namespace orvantis::engine
