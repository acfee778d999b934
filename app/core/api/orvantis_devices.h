#pragma once
// The devices registered on the personal subscription, from GET
// /subscription/devices.

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace orvantis::api {

struct OrvantisDevice {
  std::optional<QString> platform;
  std::optional<QString> deviceModel;
  std::optional<QString> osVersion;

  friend bool operator==(const OrvantisDevice&, const OrvantisDevice&) = default;
};

struct OrvantisDevices {
  std::vector<OrvantisDevice> devices;
  std::int64_t currentCount = 0;
  std::int64_t maxCount = 0;

  // A missing `devices` list is empty; missing counts are 0.
  static OrvantisDevices fromJson(const nlohmann::json& answer);
};

}  // namespace orvantis::api
