#include "tests/tools/devservice/service_control.h"

namespace orvantis::testing {

HttpResult ServiceControl::send(const QByteArray& method, const std::string& path, const std::string& body) const {
  TrustedClient client(service_.caPath());
  return client.send(method, service_.base("control") + path, QByteArray::fromStdString(body),
                     {{"X-Control-Token", QByteArray::fromStdString(service_.controlToken())}});
}

bool ServiceControl::clearFaults() const { return send("DELETE", "/__control/faults").status == 204; }

bool ServiceControl::reset() const {
  return clearFaults() && send("DELETE", "/__control/requests").status == 204;
}

std::vector<std::string> ServiceControl::journal() const {
  std::vector<std::string> entries;
  const nlohmann::json listing = send("GET", "/__control/requests").json();
  for (const auto& entry : listing.value("requests", nlohmann::json::array())) {
    entries.push_back(entry.value("host", "") + " " + entry.value("method", "") + " " + entry.value("route", ""));
  }
  return entries;
}

int ServiceControl::count(const std::string& entry) const {
  int found = 0;
  for (const std::string& seen : journal()) found += seen == entry ? 1 : 0;
  return found;
}

}  // namespace orvantis::testing
