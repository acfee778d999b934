/*
 * Finds map entries by text key and compares values by held type and content.
 */
#include "channel/value.h"

namespace orvantis::channel {

const Value* Value::Find(std::string_view key) const {
  const Map* map = As<Map>();
  if (map == nullptr) return nullptr;
  // Non-text keys are skipped; among duplicate keys the first wins.
  for (const MapEntry& entry : *map) {
    const std::string* text = entry.key.As<std::string>();
    if (text != nullptr && *text == key) return &entry.value;
  }
  return nullptr;
}

bool operator==(const Value& a, const Value& b) { return a.storage_ == b.storage_; }

}  // namespace orvantis::channel
