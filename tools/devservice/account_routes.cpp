// The signed-in account's subscription and devices, group capabilities,
// tester membership and the published notices.

#include "tools/devservice/json_answers.h"
#include "tools/devservice/route_support.h"
#include "tools/devservice/routes.h"
#include "tools/devservice/time_text.h"

namespace orvantis::devservice {
namespace {

// The url is built on the subscription host from the entry's code, so it follows the state's host
// settings and is not stored with the subscription.
Json subscriptionJson(const ServiceState& state, const SubscriptionEntry& subscription) {
  Json answer = {{"url", state.url(HostRole::subscription, "/" + subscription.code)},
                 {"status", subscription.status},
                 {"plan_name", subscription.planName},
                 {"expire_at", isoUtc(subscription.expiresAt)},
                 {"traffic_limit", subscription.trafficLimit},
                 {"device_limit", subscription.deviceLimit},
                 {"is_trial", subscription.trial}};
  // Unknown usage is sent as null, keeping the key present and distinct from a known usage of 0.
  answer["used_traffic_bytes"] = subscription.usedTrafficBytes ? Json(*subscription.usedTrafficBytes) : Json();
  return answer;
}

Json devicesJson(const SubscriptionEntry& subscription) {
  // Starting from an array makes a subscription without devices answer [] and not null.
  Json devices = Json::array();
  for (const RegisteredDevice& device : subscription.devices) {
    devices.push_back({{"platform", device.platform}, {"device_model", device.model}, {"os_version", device.osVersion}});
  }
  // The count comes from the same list that was just copied, so it agrees with the devices sent.
  // The limit is only reported here; nothing in this function enforces it.
  return {{"devices", devices},
          {"current_count", subscription.devices.size()},
          {"max_count", subscription.deviceLimit}};
}

Json testerJson(const AccountEntry& account) {
  return {{"member", account.testerMember}, {"eligible", account.testerEligible}};
}

}  // namespace

// The handlers that need the state capture it by reference, so it must outlive the router.
// Handlers wrapped in signedIn receive the account as a mutable reference, which is how join and
// leave change it. Capabilities and notifications are registered without that wrapper and take no
// account.
void addAccountRoutes(Router& router, ServiceState& state) {
  router.add({"GET", apiPath("/subscription/current"), kApiHosts,
              signedIn(state, [&state](const RouteCall&, AccountEntry& account) {
                // Two cases end in the same null pointer: the account refers to no subscription,
                // or it refers to one that the lookup does not find. Both answer 404.
                SubscriptionEntry* subscription =
                    account.subscription ? state.data.subscription(*account.subscription) : nullptr;
                if (subscription == nullptr) return detailAnswer(404, "No subscription");
                return jsonAnswer(200, subscriptionJson(state, *subscription));
              })});
  router.add({"GET", apiPath("/subscription/devices"), kApiHosts,
              signedIn(state, [&state](const RouteCall&, AccountEntry& account) {
                SubscriptionEntry* subscription =
                    account.subscription ? state.data.subscription(*account.subscription) : nullptr;
                if (subscription == nullptr) return detailAnswer(404, "No subscription");
                return jsonAnswer(200, devicesJson(*subscription));
              })});
  router.add({"GET", apiPath("/capabilities"), kApiHosts, [&state](const RouteCall&) {
                // The flags are read while answering, so a change in the state shows in the next
                // answer without registering the route again.
                return jsonAnswer(200, Json{{"version", 1},
                                            {"group_subscriptions_enabled", state.data.groupsEnabled},
                                            {"group_subscriptions_read_enabled", state.data.groupsReadEnabled}});
              }});
  router.add({"GET", apiPath("/tester"), kApiHosts, signedIn(state, [](const RouteCall&, AccountEntry& account) {
                return jsonAnswer(200, testerJson(account));
              })});
  router.add({"GET", apiPath("/tester/join"), kApiHosts,
              signedIn(state, [](const RouteCall&, AccountEntry& account) {
                // Eligibility is tested before the flag is written, so a refused call leaves the
                // membership as it was. Joining twice gives the same answer as joining once.
                if (!account.testerEligible) return detailAnswer(403, "Not eligible for testing");
                account.testerMember = true;
                return jsonAnswer(200, testerJson(account));
              })});
  router.add({"GET", apiPath("/tester/leave"), kApiHosts,
              signedIn(state, [](const RouteCall&, AccountEntry& account) {
                // Eligibility plays no part in leaving, so an account that is no longer eligible
                // can still end its membership.
                account.testerMember = false;
                return jsonAnswer(200, testerJson(account));
              })});
  router.add({"GET", apiPath("/notifications"), kApiHosts, [&state](const RouteCall&) {
                return jsonAnswer(200, Json{{"soobshcheniya", state.data.notifications}});
              }});
}

}  // namespace orvantis::devservice
