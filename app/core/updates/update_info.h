#pragma once
// One platform's entry of the update manifest: the build on offer and its
// installer.

#include <QString>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/core/foundation/service_hosts.h"

namespace orvantis::updates {

struct UpdateInfo {
  QString version;
  std::int64_t build = 0;
  QString url;
  std::optional<QString> sha256;  // lower-case hex
  std::optional<std::int64_t> size;
  std::optional<QString> notes;
  bool mandatory = false;

  // `version` and `url` non-empty text and `build` an integer; `sha256`,
  // `size` and `notes` taken when of their type, `mandatory` only for true.
  static std::optional<UpdateInfo> fromJson(const nlohmann::json& entry);
  // fromJson, and also `build` and `size` above 0, the URL under the update
  // URL policy, and `sha256` of exactly 64 hex digits.
  static std::optional<UpdateInfo> fromSecureJson(const nlohmann::json& entry,
                                                  const ServiceHosts& hosts = builtInServiceHosts());

  friend bool operator==(const UpdateInfo&, const UpdateInfo&) = default;
};

}  // namespace orvantis::updates
