/*
 * Drives the service's control host over HTTP: it clears faults, publishes an update and reads
 * back the request journal. Its methods all go through send(), which adds the control token and
 * makes a new client for each call. The journal is fetched again for every question, so two counts
 * in a row may see different requests.
 */
#include "tests/tools/devservice/service_control.h"

namespace orvantis::testing {

HttpResult ServiceControl::send(const QByteArray& method, const std::string& path, const std::string& body) const {
  TrustedClient client(service_.caPath());
  return client.send(method, service_.base("control") + path, QByteArray::fromStdString(body),
                     {{"X-Control-Token", QByteArray::fromStdString(service_.controlToken())}});
}

bool ServiceControl::clearFaults() const { return send("DELETE", "/__control/faults").status == 204; }

bool ServiceControl::publishUpdate(const nlohmann::ordered_json& update) const {
  return send("PUT", "/__control/update", update.dump()).status == 204;
}

bool ServiceControl::reset() const {
  // If the faults cannot be cleared, && stops there and the journal keeps its entries.
  return clearFaults() && send("DELETE", "/__control/requests").status == 204;
}

namespace {

std::string entryOf(const nlohmann::json& request) {
  // Host "cdn", method "GET" and route "/x" give "cdn GET /x", which count() compares whole.
  return request.value("host", "") + " " + request.value("method", "") + " " + request.value("route", "");
}

}  // namespace

nlohmann::json ServiceControl::requests() const {
  // An answer object without the key gives an empty array, so counts come to 0.
  return send("GET", "/__control/requests").json().value("requests", nlohmann::json::array());
}

std::vector<std::string> ServiceControl::journal() const {
  std::vector<std::string> entries;
  for (const auto& request : requests()) entries.push_back(entryOf(request));
  return entries;
}

int ServiceControl::count(const std::string& entry) const {
  int found = 0;
  for (const std::string& seen : journal()) found += seen == entry ? 1 : 0;
  return found;
}

int ServiceControl::count(const std::string& entry, int status) const {
  int found = 0;
  for (const auto& request : requests()) {
    found += entryOf(request) == entry && request.value("status", 0) == status ? 1 : 0;
  }
  return found;
}

}  // namespace orvantis::testing
