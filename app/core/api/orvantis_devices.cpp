/*
 * Turns the service's device answer into the value the client hands on. The list and the two
 * counts are read independently, so one being unusable leaves the others intact.
 */
#include "app/core/api/orvantis_devices.h"

#include "app/core/service_answers/json_fields.h"

namespace orvantis::api {

OrvantisDevices OrvantisDevices::fromJson(const nlohmann::json& answer) {
  OrvantisDevices result;
  const auto list = answer.find("devices");
  if (list != answer.end() && list->is_array()) {
    // Each array element gives one entry, even when its texts are absent, so the list keeps the
    // array's length and order.
    for (const nlohmann::json& device : *list) {
      result.devices.push_back({answers::optionalText(device, "platform"),
                                answers::optionalText(device, "device_model"),
                                answers::optionalText(device, "os_version")});
    }
  }
  // The counts are the service's own, not derived from the list: two listed devices without
  // `current_count` still give 0 here.
  result.currentCount = answers::optionalTruncated(answer, "current_count").value_or(0);
  result.maxCount = answers::optionalTruncated(answer, "max_count").value_or(0);
  return result;
}

}  // namespace orvantis::api
