// Group subscriptions: the read model as one member sees it, the shared
// profile, and the owner's and invitee's changes.

#include <algorithm>
#include <charconv>

#include "tools/devservice/json_answers.h"
#include "tools/devservice/route_support.h"
#include "tools/devservice/routes.h"
#include "tools/devservice/time_text.h"

namespace orvantis::devservice {
namespace {

// 604800 seconds, added to state.now() when an invitation is made.
constexpr std::int64_t kInvitationLifetime = 7 * 24 * 3600;

// Whoever is not the owner is called a member, so callers must pass an account that belongs to the
// group.
const char* roleOf(const GroupEntry& group, std::int64_t accountId) {
  return group.owner == accountId ? "OWNER" : "MEMBER";
}

// An account that cannot be found gets an empty name, so the group can still be shown.
Json memberJson(ServiceState& state, const GroupEntry& group, std::int64_t accountId) {
  const AccountEntry* account = state.data.account(accountId);
  return {{"user_id", accountId}, {"display_name", account ? account->name : ""}, {"role", roleOf(group, accountId)}};
}

// The role is the reader's own, so the two people in a group get different answers. The owner is
// listed first, then the member if there is one. Traffic and device figures are added only for an
// active group; a pending one shows just its status, role and members.
Json groupJson(ServiceState& state, const AccountEntry& reader) {
  const GroupEntry* group = state.data.groupOf(reader.id);
  if (group == nullptr) return {{"status", "solo"}, {"members", Json::array()}};
  Json members = Json::array({memberJson(state, *group, group->owner)});
  if (group->member) members.push_back(memberJson(state, *group, *group->member));
  Json answer = {{"status", group->status}, {"role", roleOf(*group, reader.id)}, {"members", members}};
  if (group->status == "active") {
    if (group->subscriptionId) answer["subscription_id"] = *group->subscriptionId;
    answer["traffic_used"] = group->trafficUsed;
    answer["traffic_limit"] = group->trafficLimit;
    answer["device_count"] = group->devices.size();
    answer["device_limit"] = group->deviceLimit;
  }
  return answer;
}

// An account without a group and one whose group is not active both get an empty list, and only
// the status tells them apart.
Json groupDevicesJson(ServiceState& state, const AccountEntry& reader) {
  const GroupEntry* group = state.data.groupOf(reader.id);
  Json devices = Json::array();
  if (group != nullptr && group->status == "active") {
    for (const GroupDeviceEntry& device : group->devices) {
      // can_remove must follow the same rule as the device DELETE route below, or clients would
      // offer a removal that is then answered with 403.
      devices.push_back({{"device_id", device.deviceId},
                         {"owner_user_id", device.owner},
                         {"name", device.name},
                         {"platform", device.platform},
                         {"can_remove", group->owner == reader.id || device.owner == reader.id}});
    }
  }
  return {{"status", group ? group->status : "solo"}, {"devices", devices}};
}

Json incomingInvitations(ServiceState& state, const AccountEntry& reader) {
  Json list = Json::array();
  // Accepting needs a verified address too, so an unverified reader is shown no invitation that
  // could not be accepted.
  if (!reader.emailVerified) return {{"invitations", list}};
  for (const GroupEntry& group : state.data.groups) {
    // Asks the same lookup that accept and reject use whether this invitation is for the reader,
    // so that the list agrees with what those routes will find. Comparing pointers makes sure the
    // answer is this very group.
    if (!group.invitation || state.data.groupInvitingEmail(reader.email, group.invitation->id) != &group) continue;
    const AccountEntry* owner = state.data.account(group.owner);
    list.push_back({{"invitation_id", group.invitation->id},
                    {"group_id", group.id},
                    {"owner_name", owner ? owner->name : ""},
                    {"expires_at", isoUtc(group.invitation->expiresAt)}});
  }
  return {{"invitations", list}};
}

// The group the account owns while it is still being set up, or none.
GroupEntry* pendingOwnGroup(ServiceState& state, const AccountEntry& account) {
  GroupEntry* group = state.data.groupOf(account.id);
  return group && group->owner == account.id && group->status == "pending_provisioning" ? group : nullptr;
}

// Gives 0 for anything that is not wholly a number in range: "12" gives 12, while "12a", an empty
// text and an overflowing one give 0. Callers look up only numbers above 0, so bad text ends in
// the same 404 as an unknown invitation.
std::int64_t invitationNumber(const std::string& text) {
  std::int64_t number = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), number);
  return problem == std::errc() && end == text.data() + text.size() ? number : 0;
}

// For routes that only read. The flag is looked up on each call, so switching it takes effect
// without registering the routes again. While it is off, a signed-in caller gets the 404 of a
// route that is not there.
RouteHandler readable(ServiceState& state, AccountHandler handler) {
  return signedIn(state, [&state, handler = std::move(handler)](const RouteCall& call, AccountEntry& account) {
    if (!state.data.groupsReadEnabled) return detailAnswer(404, "Not Found");
    return handler(call, account);
  });
}

// For routes that change something. They depend on a flag of their own, so groups can stay
// readable while changes are refused, and here the 403 says why.
RouteHandler changing(ServiceState& state, AccountHandler handler) {
  return signedIn(state, [&state, handler = std::move(handler)](const RouteCall& call, AccountEntry& account) {
    if (!state.data.groupsEnabled) return detailAnswer(403, "Group subscriptions are disabled");
    return handler(call, account);
  });
}

void addReadRoutes(Router& router, ServiceState& state) {
  router.add({"GET", apiPath("/subscription/group"), kApiHosts,
              readable(state, [&state](const RouteCall&, AccountEntry& account) {
                return jsonAnswer(200, groupJson(state, account));
              })});
  router.add({"GET", apiPath("/subscription/group/devices"), kApiHosts,
              readable(state, [&state](const RouteCall&, AccountEntry& account) {
                return jsonAnswer(200, groupDevicesJson(state, account));
              })});
  router.add({"GET", apiPath("/subscription/group/profile"), kApiHosts,
              readable(state, [&state](const RouteCall&, AccountEntry& account) {
                const GroupEntry* group = state.data.groupOf(account.id);
                // No group, a group that is not active and a group without a profile all get the
                // same answer.
                if (group == nullptr || group->status != "active" || !group->profile) {
                  return detailAnswer(404, "No group profile");
                }
                // The link points at the profiles host, where the download routes serve /g/{code}.
                return jsonAnswer(200, Json{{"subscription_url", state.url(HostRole::profiles, "/g/" + *group->profile)}});
              })});
  router.add({"GET", apiPath("/groups/invitations/mine"), kApiHosts,
              readable(state, [&state](const RouteCall&, AccountEntry& account) {
                return jsonAnswer(200, incomingInvitations(state, account));
              })});
}

void addOwnerRoutes(Router& router, ServiceState& state) {
  router.add({"POST", apiPath("/groups/mine"), kApiHosts,
              changing(state, [&state](const RouteCall&, AccountEntry& account) {
                if (!account.emailVerified) return detailAnswer(403, "Email not verified");
                // Accepting an invitation makes the same check. Together they keep an account that
                // is already in a group from entering a second one, and both are needed because
                // creating and joining are separate ways in.
                if (state.data.groupOf(account.id) != nullptr) return detailAnswer(409, "Already in a group");
                GroupEntry group;
                // Groups and invitations draw on the same counter, so a new group never shares its
                // number with an invitation made here.
                group.id = state.data.nextId++;
                group.status = "pending_provisioning";
                group.owner = account.id;
                // The list takes a copy, and the local group still serves for the answer below.
                state.data.groups.push_back(group);
                return jsonAnswer(200, Json{{"group_id", group.id}, {"status", group.status}});
              })});
  router.add({"DELETE", apiPath("/groups/mine"), kApiHosts,
              changing(state, [&state](const RouteCall&, AccountEntry& account) {
                const GroupEntry* group = pendingOwnGroup(state, account);
                // Cancelling is possible only until someone has joined. A group that is active, or
                // that the caller does not own, is not found by pendingOwnGroup and gets the same
                // 409.
                if (group == nullptr || group->member) return detailAnswer(409, "No pending group to cancel");
                // The number is copied out first because erase_if shifts and destroys entries, and
                // the group pointer may then no longer point at this group.
                const std::int64_t id = group->id;
                std::erase_if(state.data.groups, [id](const GroupEntry& entry) { return entry.id == id; });
                return noContent();
              })});
  // Accepted whether or not the address belongs to an eligible account.
  router.add({"POST", apiPath("/groups/mine/invitations"), kApiHosts,
              changing(state, [&state](const RouteCall& call, AccountEntry& account) {
                // A body that is missing or not an object is treated as an empty one, so it ends
                // in the e-mail validation answer instead of an error of its own.
                const auto body = jsonObjectBody(call.request).value_or(Json::object());
                const std::string email = textMember(body, "email").value_or("");
                if (!plausibleEmail(email)) return validationAnswer("email", "value is not a valid email address");
                GroupEntry* group = pendingOwnGroup(state, account);
                if (group == nullptr || group->member) return detailAnswer(409, "No group awaiting a member");
                // A group holds one invitation at a time. Inviting again overwrites the earlier
                // one, so its number goes out of use and the seven days start afresh.
                group->invitation = GroupInvitationEntry{state.data.nextId++, email, state.now() + kInvitationLifetime};
                return jsonAnswer(202, Json{{"status", "accepted"}});
              })});
  router.add({"DELETE", apiPath("/groups/mine/invitations/current"), kApiHosts,
              changing(state, [&state](const RouteCall&, AccountEntry& account) {
                GroupEntry* group = pendingOwnGroup(state, account);
                if (group == nullptr) return detailAnswer(409, "No group awaiting a member");
                // Resetting an empty invitation does nothing, so revoking twice gives the same
                // answer both times.
                group->invitation.reset();
                return jsonAnswer(200, Json{{"revoked", true}});
              })});
  router.add({"DELETE", apiPath("/subscription/group/devices/{device}"), kApiHosts,
              changing(state, [&state](const RouteCall& call, AccountEntry& account) {
                GroupEntry* group = state.data.groupOf(account.id);
                if (group == nullptr || group->status != "active") return detailAnswer(404, "No active group");
                auto device = std::find_if(group->devices.begin(), group->devices.end(), [&](const auto& entry) {
                  return entry.deviceId == call.params.at("device");
                });
                if (device == group->devices.end()) return detailAnswer(404, "Device not found");
                // The owner may remove every device in the group, the member only their own. This
                // is checked after the lookup, so an unknown device gives 404 whoever asks.
                if (group->owner != account.id && device->owner != account.id) {
                  return detailAnswer(403, "Not allowed to remove this device");
                }
                group->devices.erase(device);
                return jsonAnswer(200, Json{{"deleted", true}, {"profile_disconnect_requested", true}});
              })});
}

void addInviteeRoutes(Router& router, ServiceState& state) {
  router.add({"POST", apiPath("/groups/invitations/{id}/accept"), kApiHosts,
              changing(state, [&state](const RouteCall& call, AccountEntry& account) {
                const std::int64_t number = invitationNumber(call.params.at("id"));
                // The address and the number are looked up together, so the number from another
                // person's invitation is not enough.
                GroupEntry* group = number > 0 ? state.data.groupInvitingEmail(account.email, number) : nullptr;
                // An unverified address gets the same answer as a wrong number, so the caller
                // cannot tell the two apart.
                if (group == nullptr || !account.emailVerified) return detailAnswer(404, "Invitation not found");
                if (state.data.groupOf(account.id) != nullptr) return detailAnswer(409, "Already in a group");
                // Once the member is set, the owner can neither cancel the group nor invite anyone
                // else, since both routes refuse a group with a member. The status is left as it
                // was: joining does not make the group active.
                group->member = account.id;
                group->invitation.reset();
                return jsonAnswer(200, Json{{"group_id", group->id}, {"status", group->status}});
              })});
  router.add({"POST", apiPath("/groups/invitations/{id}/reject"), kApiHosts,
              changing(state, [&state](const RouteCall& call, AccountEntry& account) {
                const std::int64_t number = invitationNumber(call.params.at("id"));
                GroupEntry* group = number > 0 ? state.data.groupInvitingEmail(account.email, number) : nullptr;
                if (group == nullptr) return detailAnswer(404, "Invitation not found");
                // Only the invitation goes. The group itself stays as it was, so its owner can
                // invite someone again while it is pending.
                group->invitation.reset();
                return jsonAnswer(200, Json{{"rejected", true}});
              })});
}

}  // namespace

void addGroupRoutes(Router& router, ServiceState& state) {
  addReadRoutes(router, state);
  addOwnerRoutes(router, state);
  addInviteeRoutes(router, state);
}

}  // namespace orvantis::devservice
