/*
 * Fetches counters from v2ray over gRPC and copies them into plain StatCounter values, which keeps
 * gRPC types out of the header.
 */
#include "tools/xray-compat/stats_service_client.h"

#include <chrono>

#include <grpcpp/grpcpp.h>

#include "stats_service.grpc.pb.h"

namespace orvantis::xray_compat {

namespace command = v2ray::core::app::stats::command;

constexpr std::chrono::seconds kQueryDeadline{1};

struct StatsServiceClient::Channel {
  std::unique_ptr<command::StatsService::Stub> stub;
};

StatsServiceClient::StatsServiceClient(const std::string& server)
    : channel_(std::make_unique<Channel>(
          Channel{command::StatsService::NewStub(grpc::CreateChannel(server, grpc::InsecureChannelCredentials()))})) {}

// Defined here because unique_ptr needs the complete Channel to delete it.
StatsServiceClient::~StatsServiceClient() = default;

std::optional<std::vector<StatCounter>> StatsServiceClient::QueryAll() {
  // A ClientContext serves one call only, and the deadline is a point in time, so both are made
  // anew for each query.
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + kQueryDeadline);
  command::QueryStatsRequest request;
  command::QueryStatsResponse response;
  if (!channel_->stub->QueryStats(&context, request, &response).ok()) return std::nullopt;
  std::vector<StatCounter> counters;
  counters.reserve(static_cast<std::size_t>(response.stat_size()));
  for (const command::Stat& stat : response.stat()) counters.push_back({stat.name(), stat.value()});
  return counters;
}

}  // namespace orvantis::xray_compat
