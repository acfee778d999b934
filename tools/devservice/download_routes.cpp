// Subscription downloads: /{code} on the subscription host, /sub/{code} on
// the CDN host and group profiles as /g/{code} on the profiles host. Only the
// application's client with its device headers is served, with no
// Content-Type; each new device takes one of the subscription's device slots.

#include <QString>
#include <algorithm>

#include "tools/devservice/json_answers.h"
#include "tools/devservice/routes.h"
#include "tools/devservice/share_links.h"

namespace orvantis::devservice {
namespace {

struct DeviceHeaders {
  std::string hwid;
  std::string os;
  std::string osVersion;
  std::string model;
};

// A header's text as UTF-8, whatever bytes came: the device list is JSON.
std::string headerText(const HttpRequest& request, std::string_view name) {
  return QString::fromUtf8(QByteArray::fromStdString(request.header(name).value_or(""))).toStdString();
}

// Every header must be there; the id may have any shape (installations of
// older versions made theirs differently and keep it).
std::optional<DeviceHeaders> deviceHeaders(const HttpRequest& request) {
  DeviceHeaders headers{headerText(request, "x-hwid"), headerText(request, "x-device-os"),
                        headerText(request, "x-ver-os"), headerText(request, "x-device-model")};
  if (headers.hwid.empty() || headers.os.empty() || headers.osVersion.empty() || headers.model.empty()) {
    return std::nullopt;
  }
  return headers;
}

// Records the device; false when it is new and every slot is taken.
bool admitDevice(SubscriptionEntry& subscription, const DeviceHeaders& headers) {
  auto known = std::find_if(subscription.devices.begin(), subscription.devices.end(),
                            [&](const RegisteredDevice& device) { return device.hwid == headers.hwid; });
  RegisteredDevice device{headers.hwid, headers.os, headers.model, headers.osVersion};
  if (known != subscription.devices.end()) {
    *known = device;
    return true;
  }
  if (subscription.deviceLimit > 0 && static_cast<int>(subscription.devices.size()) >= subscription.deviceLimit) {
    return false;
  }
  subscription.devices.push_back(device);
  return true;
}

HttpResponse download(ServiceState& state, const RouteCall& call) {
  if (call.request.header("user-agent").value_or("").rfind("orvantis/", 0) != 0) {
    return detailAnswer(403, "Unsupported client");
  }
  // The service's download front refuses a GET that claims a body.
  if (call.request.header("content-type")) return detailAnswer(400, "Downloads take no Content-Type");
  const auto headers = deviceHeaders(call.request);
  if (!headers) return detailAnswer(400, "Device headers required");
  SubscriptionEntry* subscription = state.data.subscription(call.params.at("code"));
  if (subscription == nullptr) return detailAnswer(404, "Not Found");
  if (subscription->status != "ACTIVE" || subscription->expiresAt <= state.now()) {
    return detailAnswer(403, "Subscription is not active");
  }
  if (!admitDevice(*subscription, *headers)) return detailAnswer(403, "Device limit reached");
  HttpResponse answer = textAnswer(200, subscriptionDocument(state.data, *subscription));
  answer.headers.emplace_back("Subscription-Userinfo",
                              "upload=0; download=" + std::to_string(subscription->usedTrafficBytes.value_or(0)) +
                                  "; total=" + std::to_string(subscription->trafficLimit) +
                                  "; expire=" + std::to_string(subscription->expiresAt));
  return answer;
}

}  // namespace

void addDownloadRoutes(Router& router, ServiceState& state) {
  const RouteHandler handler = [&state](const RouteCall& call) { return download(state, call); };
  router.add({"GET", "/{code}", {HostRole::subscription}, handler});
  router.add({"GET", "/sub/{code}", {HostRole::cdn}, handler});
  router.add({"GET", "/g/{code}", {HostRole::profiles}, handler});
}

}  // namespace orvantis::devservice
