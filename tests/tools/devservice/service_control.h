#pragma once
// The local service's control host as a test drives it: faults, the
// published update and the request journal.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/tools/devservice/devservice_process.h"
#include "tests/tools/devservice/trusted_client.h"

namespace orvantis::testing {

class ServiceControl {
 public:
  explicit ServiceControl(const DevServiceProcess& service) : service_(service) {}

  HttpResult send(const QByteArray& method, const std::string& path, const std::string& body = {}) const;
  // Clears the fault list; false when refused.
  bool clearFaults() const;
  // Replaces the data file's `update` section (null: no update published);
  // false when the service refused it.
  bool publishUpdate(const nlohmann::ordered_json& update) const;
  // Clears faults and the journal; false when the service refused.
  bool reset() const;
  // "host METHOD route" of every request the service saw, oldest first.
  std::vector<std::string> journal() const;
  int count(const std::string& entry) const;
  // Requests of `entry` the service answered with `status`.
  int count(const std::string& entry, int status) const;
  // Every request the service saw, oldest first, as its journal keeps them
  // ("host", "method", "route", "query", "body", ...).
  nlohmann::json requests() const;

 private:
  const DevServiceProcess& service_;
};

}  // namespace orvantis::testing
