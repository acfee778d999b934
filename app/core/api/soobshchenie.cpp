/*
 * Turns the JSON list of notices into a vector ordered by importance. Each element is checked for
 * its required fields first, then given its importance, and the sort runs once over those that
 * were kept.
 */
#include "app/core/api/soobshchenie.h"

#include <algorithm>

#include "app/core/api/json_fields.h"

namespace orvantis::api {
namespace {

// The match is exact, case included: "WARN", like an unknown word, counts as info.
VazhnostSoobshcheniya importanceOf(const nlohmann::json& element) {
  const QString text = textOr(element, "importance", {});
  if (text == QStringLiteral("danger")) return VazhnostSoobshcheniya::danger;
  if (text == QStringLiteral("warn")) return VazhnostSoobshcheniya::warn;
  return VazhnostSoobshcheniya::info;
}

}  // namespace

std::vector<Soobshchenie> Soobshchenie::izSpiska(const nlohmann::json& value) {
  std::vector<Soobshchenie> notices;
  if (!value.is_array()) return notices;
  for (const nlohmann::json& element : value) {
    const auto id = optionalInteger(element, "id");
    const auto title = optionalText(element, "title");
    const auto body = optionalText(element, "body");
    if (!id || !title || !body) continue;
    notices.push_back({*id, importanceOf(element), *title, *body, optionalText(element, "action_label"),
                       optionalText(element, "action_url")});
  }
  // The comparison relies on the enum's order, danger < warn < info. Being stable, the sort keeps
  // the list's order among equals: info 1, danger 2, info 3 become 2, 1, 3.
  std::stable_sort(notices.begin(), notices.end(),
                   [](const Soobshchenie& a, const Soobshchenie& b) { return a.importance < b.importance; });
  return notices;
}

}  // namespace orvantis::api
