/*
 * Tests the service's replies to group changes. Most checks return nothing and throw when the
 * confirmation is missing; the device deletion check also reports a well-formed refusal through
 * its result. Two small helpers hold the shared conditions, so each public check adds only its own
 * message.
 */
#include "app/core/groups/group_change_answers.h"

#include <QRegularExpression>

#include "app/core/api/api_error.h"
#include "app/core/service_answers/answer_format_error.h"
#include "app/core/service_answers/json_fields.h"

namespace orvantis::groups {
namespace {

// Shared by acceptance and reservation. The id is tested for presence before it is dereferenced;
// id 7 with status "active" fails, as does id 0.
bool pendingGroup(const nlohmann::json& answer) {
  const auto group = answers::optionalInteger(answer, "group_id");
  return group && *group > 0 && answers::optionalText(answer, "status") == QStringLiteral("pending_provisioning");
}

// Only a JSON true counts: a missing key, the number 1 or the text "true" all give false.
bool isTrue(const nlohmann::json& answer, const char* key) {
  const auto value = answer.find(key);
  return value != answer.end() && value->is_boolean() && value->get<bool>();
}

}  // namespace

void checkInvitationSubmitted(const nlohmann::json& answer) {
  // The size test refuses an answer that carries any field besides the status.
  if (answer.size() != 1 || answers::optionalText(answer, "status") != QStringLiteral("accepted")) {
    throw answers::AnswerFormatError("Invalid invitation submission response");
  }
}

void checkGroupAccepted(const nlohmann::json& answer) {
  if (!pendingGroup(answer)) throw answers::AnswerFormatError("Invalid group acceptance response");
}

void checkGroupReserved(const nlohmann::json& answer) {
  if (!pendingGroup(answer)) throw answers::AnswerFormatError("Invalid group reservation response");
}

void checkInvitationRejected(const nlohmann::json& answer) {
  if (!isTrue(answer, "rejected")) throw answers::AnswerFormatError("Group invitation rejection not confirmed");
}

void checkInvitationRevoked(const nlohmann::json& answer) {
  if (!isTrue(answer, "revoked")) throw answers::AnswerFormatError("Group invitation revocation not confirmed");
}

bool groupDeviceDeleted(const nlohmann::json& answer) {
  const auto deleted = answer.find("deleted");
  const auto disconnect = answer.find("profile_disconnect_requested");
  if (deleted == answer.end() || !deleted->is_boolean() || disconnect == answer.end() || !disconnect->is_boolean()) {
    throw answers::AnswerFormatError("Invalid group device deletion response");
  }
  // Both flags are known booleans here. Deleted true with the disconnect flag false returns false
  // rather than throwing.
  return deleted->get<bool>() && disconnect->get<bool>();
}

bool isGroupDeviceId(const QString& id) {
  // Static, so the pattern is built once and reused by later calls.
  static const QRegularExpression form(QStringLiteral("^gd1_[A-Za-z0-9_-]{22}$"));
  return form.match(id).hasMatch();
}

}  // namespace orvantis::groups
