/*
 * Turns the service's answer into the list of devices and its two counts, reading fields through
 * the shared JSON helpers.
 */
#include "app/core/api/orvantis_devices.h"

#include "app/core/api/json_fields.h"

namespace orvantis::api {

OrvantisDevices OrvantisDevices::fromJson(const nlohmann::json& answer) {
  OrvantisDevices result;
  const auto list = answer.find("devices");
  if (list != answer.end() && list->is_array()) {
    for (const nlohmann::json& device : *list) {
      result.devices.push_back(
          {optionalText(device, "platform"), optionalText(device, "device_model"), optionalText(device, "os_version")});
    }
  }
  // Both counts are the service's own figures and are not compared with the length of the list.
  result.currentCount = optionalTruncated(answer, "current_count").value_or(0);
  result.maxCount = optionalTruncated(answer, "max_count").value_or(0);
  return result;
}

}  // namespace orvantis::api
