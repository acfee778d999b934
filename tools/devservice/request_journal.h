#pragma once
// The last requests the service answered, for tests to inspect: the route,
// the query, the client and device headers, and the body only for routes that
// carry reports. Cookies and credentials are never kept.

#include <cstddef>
#include <deque>
#include <nlohmann/json.hpp>

#include "tools/devservice/host_role.h"
#include "tools/devservice/http_message.h"

namespace orvantis::devservice {

class RequestJournal {
 public:
  static constexpr std::size_t kCapacity = 500;

  void record(HostRole host, const HttpRequest& request, const std::string& route, int status, bool keepBody);
  void clear() { entries_.clear(); }
  nlohmann::ordered_json describe() const;

 private:
  std::deque<nlohmann::ordered_json> entries_;
};

}  // namespace orvantis::devservice
