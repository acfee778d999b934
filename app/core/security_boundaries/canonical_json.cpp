/*
 * Serialises a JSON value to one canonical string, so that documents differing only in member
 * order or white space give the same bytes. Both overloads share one recursive template that
 * appends to a single string: {"b": [1, 2], "a": null} becomes {"a":null,"b":[1,2]}.
 */
#include "app/core/security_boundaries/canonical_json.h"

#include <QString>
#include <algorithm>
#include <utility>
#include <vector>

namespace orvantis::security {
namespace {

template <typename Json>
void writeCanonical(const Json& value, std::string& out) {
  if (value.is_object()) {
    // UTF-16 order differs from the byte order of UTF-8 for characters
    // beyond U+FFFF against U+E000..U+FFFF; the signer sorts by UTF-16.
    std::vector<std::pair<std::u16string, const std::string*>> keys;
    for (auto it = value.begin(); it != value.end(); ++it) {
      // The UTF-16 copy serves only for sorting; the pointer leads back to the key inside value.
      // U+1F600 starts with the unit D83D and so sorts before U+E000, though its UTF-8 bytes sort
      // after.
      keys.emplace_back(QString::fromStdString(it.key()).toStdU16String(), &it.key());
    }
    std::sort(keys.begin(), keys.end());
    out += '{';
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (i > 0) out += ',';
      // Wrapping the key as a JSON string lets dump quote and escape it like any other text.
      out += Json(*keys[i].second).dump();
      out += ':';
      writeCanonical(value.at(*keys[i].second), out);
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i > 0) out += ',';
      writeCanonical(value[i], out);
    }
    out += ']';
  } else {
    out += value.dump();
  }
}

template <typename Json>
std::string canonical(const Json& value) {
  std::string out;
  writeCanonical(value, out);
  return out;
}

}  // namespace

std::string canonicalJsonValue(const nlohmann::json& value) { return canonical(value); }
std::string canonicalJsonValue(const nlohmann::ordered_json& value) { return canonical(value); }

}  // namespace orvantis::security
