// The strict group read: what a consistent pair of answers gives, and which
// rule refuses each inconsistent one (the first broken rule names the error).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/core/groups/group_predicates.h"
#include "app/core/groups/group_subscription_read.h"
#include "app/core/service_answers/answer_format_error.h"

namespace orvantis::groups {
namespace {

using Json = nlohmann::json;

// Owner 7 ("Ann"), member 9 ("Bo"); one device each.
constexpr const char* kOwner = R"({"user_id": 7, "display_name": "  Ann ", "role": "OWNER"})";
constexpr const char* kMember = R"({"user_id": 9, "display_name": "Bo", "role": "MEMBER"})";

// The two answers that one read is built from. They are kept apart and open to change, so a test
// can spoil one side and leave the other consistent.
struct Answers {
  Json group;
  Json devices;
};

// The status together with who is reading. Pending and active come in two forms because the
// reader's role changes which members and removal rights are consistent.
enum class View { solo, pendingOwner, pendingMember, activeOwner, activeMember, suspended, reconcileRequired };

// The owner is always listed, the member only on request. The explicit Json::array makes the
// one-entry case a list as well.
Json members(bool withMember) {
  Json list = Json::array({Json::parse(kOwner)});
  if (withMember) list.push_back(Json::parse(kMember));
  return list;
}

// Both answers get the same status, the device list is empty and no usage field is present, as a
// group that is not active requires. A pending owner may be alone in the list, but a reader with
// the MEMBER role needs withMember, or the read is refused.
Answers inactive(const char* status, const char* role, bool withMember) {
  return {{{"status", status}, {"role", role}, {"members", members(withMember)}},
          {{"status", status}, {"devices", Json::array()}}};
}

// The numbers depend on each other: device_count 2 equals the two listed devices and stays within
// device_limit 5. Changing one of them alone can make the read inconsistent.
Answers active(bool ownerReads) {
  Json group = {{"status", "active"},     {"subscription_id", 41},        {"role", ownerReads ? "OWNER" : "MEMBER"},
                {"members", members(true)}, {"traffic_used", 1024},        {"traffic_limit", 1073741824},
                {"device_count", 2},        {"device_limit", 5}};
  // nlohmann::json turns a brace list into an object when each element is a pair starting with a
  // text, and into an array otherwise, so "devices" becomes a list of two objects. The first
  // device belongs to the owner, so only the owner may remove it; the second belongs to the member
  // and is removable for both readers.
  Json devices = {{"status", "active"},
                  {"devices",
                   {{{"device_id", "gd1_owner"},
                     {"owner_user_id", 7},
                     {"name", " Laptop "},
                     {"platform", "windows"},
                     {"can_remove", ownerReads}},
                    {{"device_id", "gd1_member"}, {"owner_user_id", 9}, {"can_remove", true}}}}};
  return {group, devices};
}

// The consistent starting point for each view. Every call builds new values, so a test may change
// its copy without affecting another case.
Answers answers(View view) {
  switch (view) {
    case View::solo:
      // Json::array() is needed for the empty lists: empty braces would give null, which is not a
      // list.
      return {{{"status", "solo"}, {"members", Json::array()}}, {{"status", "solo"}, {"devices", Json::array()}}};
    case View::pendingOwner:
      return inactive("pending_provisioning", "OWNER", false);
    case View::pendingMember:
      return inactive("pending_provisioning", "MEMBER", true);
    case View::activeOwner:
      return active(true);
    case View::activeMember:
      return active(false);
    case View::suspended:
      return inactive("suspended", "OWNER", true);
    case View::reconcileRequired:
      return inactive("reconcile_required", "MEMBER", true);
  }
  // Reached only for a value outside the enumeration; both answers are then null.
  return {};
}

// The message of the format error, or "accepted".
std::string outcome(const Answers& given) {
  // Only the format error is turned into text. Any other exception leaves this function and fails
  // the test instead of passing as a refusal.
  try {
    GroupSubscriptionRead::fromResponses(given.group, given.devices);
  } catch (const answers::AnswerFormatError& error) {
    return error.what();
  }
  return "accepted";
}

TEST(GroupSubscriptionRead, ReadsTheOwnersViewOfAnActiveGroup) {
  const Answers given = answers(View::activeOwner);
  // The expected values below follow from active(true) and show what the read changes: "  Ann "
  // becomes "Ann" and " Laptop " becomes "Laptop".
  const GroupSubscriptionRead read = GroupSubscriptionRead::fromResponses(given.group, given.devices);
  EXPECT_EQ(read.status(), GroupReadStatus::active);
  EXPECT_EQ(read.subscriptionId(), 41);
  EXPECT_EQ(read.role(), GroupRole::owner);
  ASSERT_EQ(read.members().size(), 2u);
  EXPECT_EQ(read.members()[0], GroupMember(7, QStringLiteral("Ann"), GroupRole::owner));
  EXPECT_EQ(read.members()[1], GroupMember(9, QStringLiteral("Bo"), GroupRole::member));
  const GroupDevice laptop(QStringLiteral("gd1_owner"), 7, QStringLiteral("Laptop"), true);
  // The second device has neither name nor platform in the answer; the missing name is read as no
  // value, not as an empty text.
  const GroupDevice unnamed(QStringLiteral("gd1_member"), 9, std::nullopt, true);
  EXPECT_EQ(read.devices(), (std::vector<GroupDevice>{laptop, unnamed}));
  EXPECT_EQ(read.trafficUsed(), 1024);
  EXPECT_EQ(read.trafficLimit(), 1073741824);
  EXPECT_EQ(read.deviceCount(), 2);
  EXPECT_EQ(read.deviceLimit(), 5);
  // Devices are matched to a member by owner id: member 7 gets the laptop and member 9 the unnamed
  // device.
  EXPECT_EQ(read.devicesFor(read.members()[0]), std::vector<GroupDevice>{laptop});
  EXPECT_EQ(read.devicesFor(read.members()[1]), std::vector<GroupDevice>{unnamed});
  // False here on both counts, as the group is active and has two members.
  EXPECT_FALSE(isOwnerOfPendingWithOneMember(read));
}

// Walks through every view unchanged. A failure here means the starting answers themselves no
// longer pass, which would also undermine the refusal tests that patch them.
TEST(GroupSubscriptionRead, AcceptsEveryStatusInItsOwnShape) {
  // The role is optional because a solo read has none. The usage column tells whether
  // trafficUsed() holds a value, which is so for the active views alone. The last column is true
  // only for the pending owner: the pending member has the right status, but the wrong role and
  // two members.
  const struct {
    View view;
    GroupReadStatus status;
    std::optional<GroupRole> role;
    std::size_t members;
    std::size_t devices;
    bool usage;
    bool ownerOfPendingWithOneMember;
  } cases[] = {
      {View::solo, GroupReadStatus::solo, std::nullopt, 0, 0, false, false},
      {View::pendingOwner, GroupReadStatus::pendingProvisioning, GroupRole::owner, 1, 0, false, true},
      {View::pendingMember, GroupReadStatus::pendingProvisioning, GroupRole::member, 2, 0, false, false},
      {View::activeOwner, GroupReadStatus::active, GroupRole::owner, 2, 2, true, false},
      {View::activeMember, GroupReadStatus::active, GroupRole::member, 2, 2, true, false},
      {View::suspended, GroupReadStatus::suspended, GroupRole::owner, 2, 0, false, false},
      {View::reconcileRequired, GroupReadStatus::reconcileRequired, GroupRole::member, 2, 0, false, false},
  };
  for (const auto& testCase : cases) {
    const Answers given = answers(testCase.view);
    const GroupSubscriptionRead read = GroupSubscriptionRead::fromResponses(given.group, given.devices);
    // The group answer is printed on failure, since its status and role identify the view.
    const std::string label = given.group.dump();
    EXPECT_EQ(read.status(), testCase.status) << label;
    EXPECT_EQ(read.role(), testCase.role) << label;
    EXPECT_EQ(read.members().size(), testCase.members) << label;
    EXPECT_EQ(read.devices().size(), testCase.devices) << label;
    EXPECT_EQ(isOwnerOfPendingWithOneMember(read), testCase.ownerOfPendingWithOneMember) << label;
    EXPECT_EQ(read.trafficUsed().has_value(), testCase.usage) << label;
  }
}

TEST(GroupSubscriptionRead, ComparesByValue) {
  Answers given = answers(View::activeOwner);
  const GroupSubscriptionRead read = GroupSubscriptionRead::fromResponses(given.group, given.devices);
  // Two reads built separately from the same answers must be equal, so the comparison cannot rest
  // on identity.
  EXPECT_EQ(read, GroupSubscriptionRead::fromResponses(given.group, given.devices));
  // One changed usage number, 1024 to 2048, is enough to make the reads differ.
  given.group["traffic_used"] = 2048;
  EXPECT_NE(read, GroupSubscriptionRead::fromResponses(given.group, given.devices));
  // The member's view has the same members and usage as the first read; it differs in the reader's
  // role and in the right to remove the owner's device.
  given = answers(View::activeMember);
  EXPECT_NE(read, GroupSubscriptionRead::fromResponses(given.group, given.devices));
}

// A consistent read changed by merge patches (RFC 7396: null removes a key,
// a list replaces the whole list).
struct ChangedCase {
  const char* name;
  View view;
  const char* groupPatch;
  const char* devicesPatch;
  const char* outcome;
};

// Each case starts from fresh answers and patches both sides before reading, so cases cannot
// influence each other. An empty patch object leaves its side as it was, and the case name is
// printed because all cases share one assertion.
void expectOutcomes(const std::vector<ChangedCase>& cases) {
  for (const ChangedCase& testCase : cases) {
    Answers given = answers(testCase.view);
    // A patched "members" list must be written out in full, even to alter one field of one member.
    // A null in a patch deletes the key, so this helper cannot produce a key that holds null.
    given.group.merge_patch(Json::parse(testCase.groupPatch));
    given.devices.merge_patch(Json::parse(testCase.devicesPatch));
    EXPECT_EQ(outcome(given), testCase.outcome) << testCase.name;
  }
}

TEST(GroupSubscriptionRead, AcceptsTheToleratedVariations) {
  // These mark the edges of the rules. A device_limit of 0 means no limit, so two devices pass,
  // and a limit of 2 passes with exactly two. An inactive group may carry a subscription id
  // although it may carry no usage. A display name may be empty, but it must be present.
  expectOutcomes({
      {"unlimited device slots", View::activeOwner, R"({"device_limit": 0})", "{}", "accepted"},
      {"every slot taken", View::activeOwner, R"({"device_limit": 2})", "{}", "accepted"},
      {"subscription id while pending", View::pendingOwner, R"({"subscription_id": 41})", "{}", "accepted"},
      {"empty display name", View::pendingOwner,
       R"({"members": [{"user_id": 7, "display_name": "", "role": "OWNER"}]})", "{}", "accepted"},
  });
}

TEST(GroupSubscriptionRead, KeepsNoBlankDeviceName) {
  Answers given = answers(View::activeMember);
  // Three spaces are nothing after trimming, so the name is read as absent.
  given.devices["devices"][1]["name"] = "   ";
  const GroupSubscriptionRead read = GroupSubscriptionRead::fromResponses(given.group, given.devices);
  EXPECT_EQ(read.devices()[1].name(), std::nullopt);
  // The owner's device as the member sees it: listed, but not removable.
  EXPECT_FALSE(read.devices()[0].canRemove());
}

// Nulls are assigned directly, because a merge patch would remove the keys instead of leaving them
// with a null value.
TEST(GroupSubscriptionRead, TakesNullOptionalMembersAsAbsentButNotInvitationData) {
  Answers pending = answers(View::pendingOwner);
  pending.group["subscription_id"] = nullptr;
  pending.group["traffic_used"] = nullptr;
  pending.group["device_limit"] = nullptr;
  EXPECT_EQ(outcome(pending), "accepted");
  // For this key its mere presence is refused, even with null, so no invitation data can pass
  // unnoticed.
  pending.group["pending_invitation"] = nullptr;
  EXPECT_EQ(outcome(pending), "Owner group read exposes invitation data");

  Answers active = answers(View::activeOwner);
  // The optional texts of a device may be null as well; a null name reads the same as a missing
  // one.
  active.devices["devices"][0]["platform"] = nullptr;
  active.devices["devices"][0]["name"] = nullptr;
  const GroupSubscriptionRead read = GroupSubscriptionRead::fromResponses(active.group, active.devices);
  EXPECT_EQ(read.devices()[0].name(), std::nullopt);

  Answers solo = answers(View::solo);
  // A null role counts as no role, which is what a solo read requires.
  solo.group["role"] = nullptr;
  EXPECT_EQ(outcome(solo), "accepted");
}

// Each case breaks the form of one field, and the message names that field. The last two break two
// rules at once to fix the order: differing statuses are reported before a bad member list, and a
// bad usage field before invitation data.
TEST(GroupSubscriptionRead, RefusesStatusesAndFieldsOfTheWrongForm) {
  // Each status is checked against the known names before the two are compared: "Active" beside
  // "active" gives "Unknown group status", not a difference. Texts are case-sensitive, so the role
  // "owner" is unknown. Numbers must be JSON integers, which refuses 7.0 and "7" alike; ids must
  // also be above zero, while usage numbers may be zero but not negative.
  expectOutcomes({
      {"statuses differ", View::activeOwner, "{}", R"({"status": "suspended"})", "Group read statuses differ"},
      {"unknown group status", View::activeOwner, R"({"status": "Active"})", "{}", "Unknown group status"},
      {"unknown devices status", View::activeOwner, "{}", R"({"status": "closed"})", "Unknown group status"},
      {"no status", View::solo, R"({"status": null})", "{}", "Missing or invalid status"},
      {"status not a text", View::solo, "{}", R"({"status": 1})", "Missing or invalid status"},
      {"members not a list", View::pendingOwner, R"({"members": {"user_id": 7}})", "{}",
       "Missing or invalid members"},
      {"no members list", View::solo, R"({"members": null})", "{}", "Missing or invalid members"},
      {"member not an object", View::pendingOwner, R"({"members": [7]})", "{}", "Missing or invalid member"},
      {"user id zero", View::pendingOwner, R"({"members": [{"user_id": 0, "display_name": "A", "role": "OWNER"}]})",
       "{}", "Missing or invalid user_id"},
      {"user id a float", View::pendingOwner,
       R"({"members": [{"user_id": 7.0, "display_name": "A", "role": "OWNER"}]})", "{}",
       "Missing or invalid user_id"},
      {"user id a text", View::pendingOwner,
       R"({"members": [{"user_id": "7", "display_name": "A", "role": "OWNER"}]})", "{}",
       "Missing or invalid user_id"},
      {"no display name", View::pendingOwner, R"({"members": [{"user_id": 7, "role": "OWNER"}]})", "{}",
       "Missing or invalid display_name"},
      {"member role unknown", View::pendingOwner,
       R"({"members": [{"user_id": 7, "display_name": "A", "role": "owner"}]})", "{}", "Unknown group role"},
      {"member role missing", View::pendingOwner, R"({"members": [{"user_id": 7, "display_name": "A"}]})", "{}",
       "Missing or invalid role"},
      {"reader role unknown", View::pendingOwner, R"({"role": "ADMIN"})", "{}", "Unknown group role"},
      {"reader role not a text", View::pendingOwner, R"({"role": 1})", "{}", "Missing or invalid role"},
      {"devices not a list", View::activeOwner, "{}", R"({"devices": "gd1_owner"})", "Missing or invalid devices"},
      {"no devices list", View::solo, "{}", R"({"devices": null})", "Missing or invalid devices"},
      {"device not an object", View::activeOwner, "{}", R"({"devices": ["gd1_owner"]})",
       "Missing or invalid device"},
      {"empty device id", View::activeOwner, "{}",
       R"({"devices": [{"device_id": "", "owner_user_id": 7, "can_remove": true}]})", "Missing or invalid device_id"},
      {"device owner negative", View::activeOwner, "{}",
       R"({"devices": [{"device_id": "gd1_a", "owner_user_id": -7, "can_remove": true}]})",
       "Missing or invalid owner_user_id"},
      {"device name not a text", View::activeOwner, "{}",
       R"({"devices": [{"device_id": "gd1_a", "owner_user_id": 7, "name": 5, "can_remove": true}]})",
       "Missing or invalid name"},
      {"no can_remove", View::activeOwner, "{}", R"({"devices": [{"device_id": "gd1_a", "owner_user_id": 7}]})",
       "Missing or invalid can_remove"},
      {"can_remove a text", View::activeOwner, "{}",
       R"({"devices": [{"device_id": "gd1_a", "owner_user_id": 7, "can_remove": "true"}]})",
       "Missing or invalid can_remove"},
      {"platform not a text", View::activeOwner, "{}",
       R"({"devices": [{"device_id": "gd1_a", "owner_user_id": 7, "can_remove": true, "platform": 3}]})",
       "Invalid platform"},
      {"subscription id zero", View::activeOwner, R"({"subscription_id": 0})", "{}",
       "Missing or invalid subscription_id"},
      {"negative traffic", View::activeOwner, R"({"traffic_used": -1})", "{}", "Missing or invalid traffic_used"},
      {"fractional limit", View::activeOwner, R"({"device_limit": 1.5})", "{}", "Missing or invalid device_limit"},
      {"count a text", View::activeOwner, R"({"device_count": "2"})", "{}", "Missing or invalid device_count"},
      {"invitation data", View::pendingOwner, R"({"pending_invitation": {"email": "b@example.test"}})", "{}",
       "Owner group read exposes invitation data"},
      {"statuses first", View::activeOwner, R"({"members": 7})", R"({"status": "solo"})",
       "Group read statuses differ"},
      {"fields before invitation data", View::pendingOwner,
       R"({"pending_invitation": {"email": "b@example.test"}, "traffic_used": -1})", "{}",
       "Missing or invalid traffic_used"},
  });
}

// All fields here are well formed, but the lists contradict each other or the status. Member ids
// and device ids must be unique, and each device must belong to a listed member; these rules are
// applied before those on roles and solo reads.
TEST(GroupSubscriptionRead, RefusesMembersAndDevicesThatDisagree) {
  // The two solo cases with a device show that order. With no members, owner 7 is a stranger and
  // the membership rule answers. Once member 7 is listed that rule is satisfied, and the solo rule
  // refuses the read. Outside solo, a read needs a reader role, one or two members and exactly one
  // owner, and a MEMBER reader needs both people listed.
  expectOutcomes({
      {"same member twice", View::pendingMember,
       R"({"members": [{"user_id": 7, "display_name": "A", "role": "OWNER"},
                       {"user_id": 7, "display_name": "B", "role": "MEMBER"}]})",
       "{}", "Inconsistent group membership or devices"},
      {"device of a stranger", View::activeOwner, "{}",
       R"({"devices": [{"device_id": "gd1_a", "owner_user_id": 11, "can_remove": true}]})",
       "Inconsistent group membership or devices"},
      {"same device twice", View::activeOwner, "{}",
       R"({"devices": [{"device_id": "gd1_a", "owner_user_id": 7, "can_remove": true},
                       {"device_id": "gd1_a", "owner_user_id": 9, "can_remove": true}]})",
       "Inconsistent group membership or devices"},
      {"solo with a device", View::solo, "{}",
       R"({"devices": [{"device_id": "gd1_a", "owner_user_id": 7, "can_remove": true}]})",
       "Inconsistent group membership or devices"},
      {"solo with a member and their device", View::solo,
       R"({"members": [{"user_id": 7, "display_name": "A", "role": "OWNER"}]})",
       R"({"devices": [{"device_id": "gd1_a", "owner_user_id": 7, "can_remove": true}]})",
       "Solo response contains group rights or usage"},
      {"solo with a role", View::solo, R"({"role": "OWNER"})", "{}", "Solo response contains group rights or usage"},
      {"solo with usage", View::solo, R"({"device_limit": 0})", "{}",
       "Solo response contains group rights or usage"},
      {"pending without a role", View::pendingOwner, R"({"role": null})", "{}",
       "Inconsistent group role or membership"},
      {"pending without members", View::pendingOwner, R"({"members": []})", "{}",
       "Inconsistent group role or membership"},
      {"three members", View::suspended,
       R"({"members": [{"user_id": 7, "display_name": "A", "role": "OWNER"},
                       {"user_id": 8, "display_name": "B", "role": "MEMBER"},
                       {"user_id": 9, "display_name": "C", "role": "MEMBER"}]})",
       "{}", "Inconsistent group role or membership"},
      {"two owners", View::suspended,
       R"({"members": [{"user_id": 7, "display_name": "A", "role": "OWNER"},
                       {"user_id": 9, "display_name": "B", "role": "OWNER"}]})",
       "{}", "Inconsistent group role or membership"},
      {"no owner", View::pendingOwner, R"({"members": [{"user_id": 7, "display_name": "A", "role": "MEMBER"}]})",
       "{}", "Inconsistent group role or membership"},
      {"member reader alone", View::pendingMember,
       R"({"members": [{"user_id": 7, "display_name": "A", "role": "OWNER"}]})", "{}",
       "Inconsistent group role or membership"},
  });
}

TEST(GroupSubscriptionRead, RefusesUsageAndRightsThatDoNotFitTheStatus) {
  // Shared by several cases: a well-formed device of a listed owner, so the membership rule passes
  // and a later rule has to answer.
  const char* ownersDeviceOnly =
      R"({"devices": [{"device_id": "gd1_owner", "owner_user_id": 7, "can_remove": true}]})";
  // An active read needs a subscription id, two members, all usage fields, and a device count that
  // equals the list and fits a non-zero limit. "active owner alone" also lowers device_count to 1
  // to match its single device, so only the missing member is wrong. An owner must be able to
  // remove every device, a member exactly their own. For inactive groups presence is what counts:
  // even device_count 0 or traffic_used 0 is refused.
  expectOutcomes({
      {"active without subscription", View::activeOwner, R"({"subscription_id": null})", "{}",
       "Inconsistent active group usage"},
      {"active owner alone", View::activeOwner,
       R"({"members": [{"user_id": 7, "display_name": "A", "role": "OWNER"}], "device_count": 1})", ownersDeviceOnly,
       "Inconsistent active group usage"},
      {"active without traffic limit", View::activeOwner, R"({"traffic_limit": null})", "{}",
       "Inconsistent active group usage"},
      {"device count above the list", View::activeOwner, R"({"device_count": 3})", "{}",
       "Inconsistent active group usage"},
      {"device count below the list", View::activeOwner, "{}", ownersDeviceOnly, "Inconsistent active group usage"},
      {"device count above the limit", View::activeOwner, R"({"device_limit": 1})", "{}",
       "Inconsistent active group usage"},
      {"member may remove the owner's device", View::activeMember, "{}",
       R"({"devices": [{"device_id": "gd1_owner", "owner_user_id": 7, "can_remove": true},
                       {"device_id": "gd1_member", "owner_user_id": 9, "can_remove": true}]})",
       "Inconsistent group device rights"},
      {"member may not remove their own device", View::activeMember, "{}",
       R"({"devices": [{"device_id": "gd1_owner", "owner_user_id": 7, "can_remove": false},
                       {"device_id": "gd1_member", "owner_user_id": 9, "can_remove": false}]})",
       "Inconsistent group device rights"},
      {"owner may not remove the member's device", View::activeOwner, "{}",
       R"({"devices": [{"device_id": "gd1_owner", "owner_user_id": 7, "can_remove": true},
                       {"device_id": "gd1_member", "owner_user_id": 9, "can_remove": false}]})",
       "Inconsistent group device rights"},
      {"pending with a device", View::pendingOwner, "{}", ownersDeviceOnly,
       "Inactive group exposes usage or devices"},
      {"pending with a device slot count", View::pendingOwner, R"({"device_count": 0})", "{}",
       "Inactive group exposes usage or devices"},
      {"suspended with traffic", View::suspended, R"({"traffic_used": 0})", "{}",
       "Inactive group exposes usage or devices"},
      {"reconciling with a device", View::reconcileRequired, "{}",
       R"({"devices": [{"device_id": "gd1_member", "owner_user_id": 9, "can_remove": true}]})",
       "Inactive group exposes usage or devices"},
  });
}

}  // namespace
}  // namespace orvantis::groups
