#pragma once
// v2ray's StatsService over one gRPC channel that lives as long as this
// object: every query reuses the connection instead of starting v2ctl.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/xray-compat/stats_text.h"

namespace orvantis::xray_compat {

class StatsServiceClient {
 public:
  // `server` is host:port of v2ray's api inbound.
  explicit StatsServiceClient(const std::string& server);
  ~StatsServiceClient();
  StatsServiceClient(const StatsServiceClient&) = delete;
  StatsServiceClient& operator=(const StatsServiceClient&) = delete;

  // Every counter; none when v2ray did not answer within a second.
  std::optional<std::vector<StatCounter>> QueryAll();

 private:
  struct Channel;
  std::unique_ptr<Channel> channel_;
};

}  // namespace orvantis::xray_compat
