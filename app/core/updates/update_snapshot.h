#pragma once
// What the update controller publishes: where the offer stands, the entry on
// offer, the download's progress and why the last attempt failed.

#include <optional>

#include "app/core/updates/update_info.h"

namespace orvantis::updates {

enum class UpdateStage { idle, checking, available, downloading, ready, failed };

// Kinds, not texts: the screens word them.
enum class UpdateFailure { checksum, generic, untrusted };

struct UpdateSnapshot {
  UpdateStage stage = UpdateStage::idle;
  std::optional<UpdateInfo> entry;
  double progress = 0;  // 0 to 1
  std::optional<UpdateFailure> failure;

  bool hasUpdate() const {
    return entry && (stage == UpdateStage::available || stage == UpdateStage::downloading ||
                     stage == UpdateStage::ready || stage == UpdateStage::failed);
  }

  friend bool operator==(const UpdateSnapshot&, const UpdateSnapshot&) = default;
};

}  // namespace orvantis::updates
