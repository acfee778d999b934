/*
 * Translates group statuses to and from the service's texts by searching one small table in either
 * direction.
 */
#include "app/core/groups/group_read_status.h"

#include <array>
#include <utility>

#include "app/core/service_answers/answer_format_error.h"

namespace orvantis::groups {
namespace {

// A new status needs a row here and a larger array size; without a row it has no text and its name
// is refused.
constexpr std::array<std::pair<GroupReadStatus, std::string_view>, 5> kTexts{{
    {GroupReadStatus::solo, "solo"},
    {GroupReadStatus::pendingProvisioning, "pending_provisioning"},
    {GroupReadStatus::active, "active"},
    {GroupReadStatus::suspended, "suspended"},
    {GroupReadStatus::reconcileRequired, "reconcile_required"},
}};

}  // namespace

std::string_view groupReadStatusText(GroupReadStatus status) {
  for (const auto& [value, text] : kTexts) {
    if (value == status) return text;
  }
  // Reached only for a value that has no row in the table.
  return {};
}

GroupReadStatus groupReadStatusFromText(std::string_view text) {
  for (const auto& [value, known] : kTexts) {
    if (known == text) return value;
  }
  throw answers::AnswerFormatError("Unknown group status");
}

}  // namespace orvantis::groups
