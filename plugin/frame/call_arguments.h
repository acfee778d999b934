#pragma once
// Typed reads of a call's argument map. A key that is absent or holds another
// type gives the default, as every method of the plugin expects.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channel/value.h"

namespace orvantis {

// The text under `key`; none when absent or not text.
std::optional<std::string> ReadText(const channel::Value& args, std::string_view key);
std::string ReadTextOr(const channel::Value& args, std::string_view key, std::string fallback);
bool ReadBool(const channel::Value& args, std::string_view key, bool fallback);
// A 64- or 32-bit integer; `fallback` for anything else.
std::int64_t ReadInteger(const channel::Value& args, std::string_view key, std::int64_t fallback);
// The non-empty texts of the list under `key`; other entries are dropped.
std::vector<std::string> ReadNonEmptyTexts(const channel::Value& args, std::string_view key);

}  // namespace orvantis
