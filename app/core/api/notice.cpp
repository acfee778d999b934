/*
 * Turns the service's list of notices into sorted Notice values. An element that lacks a required
 * field is dropped by itself, so one bad entry does not cost the others, while missing action
 * fields are kept as absent.
 */
#include "app/core/api/notice.h"

#include <algorithm>

#include "app/core/service_answers/json_fields.h"

namespace orvantis::api {
namespace {

NoticeImportance importanceOf(const nlohmann::json& element) {
  const QString text = answers::textOr(element, "importance", {});
  if (text == QStringLiteral("danger")) return NoticeImportance::danger;
  if (text == QStringLiteral("warn")) return NoticeImportance::warn;
  // An unknown or missing importance counts as info, so the notice is still shown.
  return NoticeImportance::info;
}

}  // namespace

std::vector<Notice> Notice::listFrom(const nlohmann::json& value) {
  std::vector<Notice> notices;
  if (!value.is_array()) return notices;
  for (const nlohmann::json& element : value) {
    const auto id = answers::optionalInteger(element, "id");
    const auto title = answers::optionalText(element, "title");
    const auto body = answers::optionalText(element, "body");
    if (!id || !title || !body) continue;
    notices.push_back({*id, importanceOf(element), *title, *body, answers::optionalText(element, "action_label"),
                       answers::optionalText(element, "action_url")});
  }
  // Ascending order works because danger is declared first. Equal importance keeps the service's
  // order: info A, danger B, info C becomes B, A, C.
  std::stable_sort(notices.begin(), notices.end(),
                   [](const Notice& a, const Notice& b) { return a.importance < b.importance; });
  return notices;
}

}  // namespace orvantis::api
