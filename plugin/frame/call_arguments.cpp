/*
 * Looks up a key in the argument map, checks the stored type and copies the value out, or gives a
 * default, so callers need no null or type checks of their own.
 */
#include "plugin/frame/call_arguments.h"

namespace orvantis {

std::optional<std::string> ReadText(const channel::Value& args, std::string_view key) {
  const channel::Value* value = args.Find(key);
  if (value == nullptr) return std::nullopt;
  const std::string* text = value->As<std::string>();
  if (text == nullptr) return std::nullopt;
  return *text;
}

std::string ReadTextOr(const channel::Value& args, std::string_view key, std::string fallback) {
  // A present but empty text is returned as it is; the fallback covers only a missing or mistyped
  // key.
  return ReadText(args, key).value_or(std::move(fallback));
}

bool ReadBool(const channel::Value& args, std::string_view key, bool fallback) {
  const channel::Value* value = args.Find(key);
  const bool* flag = value != nullptr ? value->As<bool>() : nullptr;
  return flag != nullptr ? *flag : fallback;
}

std::int64_t ReadInteger(const channel::Value& args, std::string_view key, std::int64_t fallback) {
  const channel::Value* value = args.Find(key);
  if (value == nullptr) return fallback;
  // Both widths are tried because either may be stored: a 32-bit 5 fails the first read and is
  // widened by the second.
  if (const std::int64_t* wide = value->As<std::int64_t>()) return *wide;
  if (const std::int32_t* narrow = value->As<std::int32_t>()) return *narrow;
  return fallback;
}

std::vector<std::string> ReadNonEmptyTexts(const channel::Value& args, std::string_view key) {
  std::vector<std::string> texts;
  const channel::Value* value = args.Find(key);
  const channel::List* list = value != nullptr ? value->As<channel::List>() : nullptr;
  if (list == nullptr) return texts;
  for (const channel::Value& entry : *list) {
    // Order and duplicates are kept: "a", "", 7, "a" gives "a", "a".
    const std::string* text = entry.As<std::string>();
    if (text != nullptr && !text->empty()) texts.push_back(*text);
  }
  return texts;
}

}  // namespace orvantis
