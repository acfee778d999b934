// The service's names of group statuses and roles, both ways.

#include <gtest/gtest.h>

#include <string>

#include "app/core/groups/group_read_status.h"
#include "app/core/groups/group_role.h"
#include "app/core/service_answers/answer_format_error.h"

namespace orvantis::groups {
namespace {

// Checks the conversions between the service's texts and the status and role enumerations. Known
// values are compared in both directions, and near misses must be refused with a fixed message.
// This helper calls any of the parsers and returns the message of the format error, or "accepted"
// if none was thrown, so a text that slips through shows up as a plain mismatch; other exceptions
// pass through it.
template <typename Parse>
std::string refusalOf(Parse parse, std::string_view text) {
  try {
    parse(text);
  } catch (const answers::AnswerFormatError& error) {
    return error.what();
  }
  return "accepted";
}

TEST(GroupReadStatusText, EveryStatusRoundTrips) {
  const struct {
    GroupReadStatus status;
    std::string_view text;
  } cases[] = {
      {GroupReadStatus::solo, "solo"},
      {GroupReadStatus::pendingProvisioning, "pending_provisioning"},
      {GroupReadStatus::active, "active"},
      {GroupReadStatus::suspended, "suspended"},
      {GroupReadStatus::reconcileRequired, "reconcile_required"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(groupReadStatusText(testCase.status), testCase.text);
    EXPECT_EQ(groupReadStatusFromText(testCase.text), testCase.status) << testCase.text;
  }
}

TEST(GroupReadStatusText, OtherTextsAreUnknown) {
  // The match is exact: letter case, hyphens in place of underscores and a leading space all make
  // a text unknown.
  for (const std::string_view text : {"", "Active", "pending-provisioning", "pendingProvisioning", " solo", "closed"}) {
    EXPECT_EQ(refusalOf(groupReadStatusFromText, text), "Unknown group status") << text;
  }
}

TEST(GroupRoleText, BothRolesRoundTripAndOtherTextsAreUnknown) {
  EXPECT_EQ(groupRoleText(GroupRole::owner), "OWNER");
  EXPECT_EQ(groupRoleText(GroupRole::member), "MEMBER");
  EXPECT_EQ(groupRoleFromText("OWNER"), GroupRole::owner);
  EXPECT_EQ(groupRoleFromText("MEMBER"), GroupRole::member);
  // "OWNER " shows that role texts are not trimmed before they are compared.
  for (const std::string_view text : {"", "owner", "Member", "ADMIN", "OWNER "}) {
    EXPECT_EQ(refusalOf(groupRoleFromText, text), "Unknown group role") << text;
  }
}

}  // namespace
}  // namespace orvantis::groups
