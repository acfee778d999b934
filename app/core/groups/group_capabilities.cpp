/*
 * Tests the whole answer in one condition before reading a flag out, so a caller gets both flags
 * or an exception.
 */
#include "app/core/groups/group_capabilities.h"

#include "app/core/api/api_error.h"
#include "app/core/service_answers/answer_format_error.h"

namespace orvantis::groups {

GroupCapabilities GroupCapabilities::fromJson(const nlohmann::json& answer) {
  const auto version = answer.find("version");
  const auto enabled = answer.find("group_subscriptions_enabled");
  const auto readEnabled = answer.find("group_subscriptions_read_enabled");
  // Each lookup is compared with end() before it is dereferenced, so the operand order matters.
  // Reading on with groups off passes; the reverse is refused.
  const bool formed = version != answer.end() && version->is_number_integer() && *version == 1 &&
                      enabled != answer.end() && enabled->is_boolean() && readEnabled != answer.end() &&
                      readEnabled->is_boolean() && (!enabled->get<bool>() || readEnabled->get<bool>());
  if (!formed) throw answers::AnswerFormatError("Invalid group capabilities response");
  return {readEnabled->get<bool>(), enabled->get<bool>()};
}

}  // namespace orvantis::groups
