/*
 * Keeps a bounded list of answered requests in memory, oldest first, and returns it as JSON.
 */
#include "tools/devservice/request_journal.h"

namespace orvantis::devservice {

void RequestJournal::record(HostRole host, const HttpRequest& request, const std::string& route, int status,
                            bool keepBody) {
  nlohmann::ordered_json headers = nlohmann::ordered_json::object();
  // Only these headers are copied, in the lower case that header() expects; absent ones are left
  // out.
  for (const char* name : {"user-agent", "x-hwid", "x-device-os", "x-ver-os", "x-device-model", "content-type"}) {
    if (auto value = request.header(name)) headers[name] = *value;
  }
  nlohmann::ordered_json entry = {{"host", hostRoleName(host)}, {"method", request.method}, {"route", route},
                                  {"query", request.query},     {"status", status},         {"headers", headers}};
  if (keepBody) entry["body"] = request.body;
  entries_.push_back(std::move(entry));
  // Checked after the push: the 501st entry drops the oldest.
  if (entries_.size() > kCapacity) entries_.pop_front();
}

nlohmann::ordered_json RequestJournal::describe() const {
  // Made an array explicitly so an empty journal gives [] and not null.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& entry : entries_) list.push_back(entry);
  return {{"requests", list}};
}

}  // namespace orvantis::devservice
