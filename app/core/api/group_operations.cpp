// Group subscriptions: reading the group and changing it. Changes are never
// repeated on the CDN after a transport failure.

#include "app/core/api/api_error.h"
#include "app/core/api/orvantis_api.h"
#include "app/core/groups/group_change_answers.h"
#include "app/core/service_answers/answer_format_error.h"
#include "app/core/service_answers/json_fields.h"

namespace orvantis::api {
namespace {

// Builds the path for answering an invitation: 42 with "accept" gives
// /groups/invitations/42/accept.
QString invitationPath(std::int64_t invitationId, const char* verb) {
  // Zero and negative IDs end here, before a request is made.
  if (invitationId < 1) throw answers::AnswerFormatError("Invalid group invitation ID");
  return QString::fromLatin1("/groups/invitations/%1/%2").arg(invitationId).arg(QLatin1String(verb));
}

}  // namespace

// Uses plain send, so a 404 is an error here and not a missing feature.
QCoro::Task<groups::GroupCapabilities> OrvantisApi::groupSubscriptionsCapabilities(const CancelToken* cancel) {
  auto request = send(QString::fromLatin1("/capabilities"), {.cancel = cancel});
  co_return groups::GroupCapabilities::fromJson(co_await std::move(request));
}

// Gives both answers or none: a 404 from either request means there is no group to show, while
// other failures are thrown.
QCoro::Task<std::optional<GroupSubscriptionAnswers>> OrvantisApi::groupSubscription(const CancelToken* cancel) {
  auto groupRequest = sendUnless404(QString::fromLatin1("/subscription/group"), {.cancel = cancel});
  auto group = co_await std::move(groupRequest);
  if (!group) co_return std::nullopt;
  // Asked only once the group is known to exist. A 404 at this point discards the group already
  // read, so a caller does not get a group without its devices.
  auto devicesRequest = sendUnless404(QString::fromLatin1("/subscription/group/devices"), {.cancel = cancel});
  auto devices = co_await std::move(devicesRequest);
  if (!devices) co_return std::nullopt;
  co_return GroupSubscriptionAnswers{std::move(*group), std::move(*devices)};
}

// Tells two cases apart: a 404 gives no value, but an answer without a usable link is an error.
QCoro::Task<std::optional<QString>> OrvantisApi::ownGroupProfileUrl(const CancelToken* cancel) {
  auto request = sendUnless404(QString::fromLatin1("/subscription/group/profile"), {.cancel = cancel});
  const auto answer = co_await std::move(request);
  if (!answer) co_return std::nullopt;
  const std::optional<QString> url = answers::optionalText(*answer, "subscription_url");
  // A missing and an empty link are treated alike, so a returned URL is never empty.
  if (!url || url->isEmpty()) throw answers::AnswerFormatError("Group profile URL missing");
  co_return url;
}

QCoro::Task<std::vector<groups::GroupIncomingInvitation>> OrvantisApi::ownGroupInvitations(const CancelToken* cancel) {
  auto request = send(QString::fromLatin1("/groups/invitations/mine"), {.cancel = cancel});
  co_return groups::incomingInvitations(co_await std::move(request));
}

QCoro::Task<> OrvantisApi::issueGroupInvitation(QString email, const CancelToken* cancel) {
  // Only surrounding whitespace is removed; the address is not otherwise checked here.
  nlohmann::ordered_json body = {{"email", email.trimmed().toStdString()}};
  // Any success status but 202 fails inside send, before the body is looked at. The fallback flag
  // forbids the repeat even for a request that provably never left; if the route is already on the
  // CDN, the change goes there directly.
  auto request = send(QString::fromLatin1("/groups/mine/invitations"), {.method = "POST",
                                                                         .body = std::move(body),
                                                                         .expectedStatusCode = 202,
                                                                         .allowCdnFallbackOnTransportError = false,
                                                                         .cancel = cancel});
  groups::checkInvitationSubmitted(co_await std::move(request));
}

QCoro::Task<> OrvantisApi::acceptGroupInvitation(std::int64_t invitationId, const CancelToken* cancel) {
  // An invalid ID throws here, so nothing is sent for it.
  const QString path = invitationPath(invitationId, "accept");
  auto request = send(path, {.method = "POST", .allowCdnFallbackOnTransportError = false, .cancel = cancel});
  groups::checkGroupAccepted(co_await std::move(request));
}

QCoro::Task<> OrvantisApi::rejectGroupInvitation(std::int64_t invitationId, const CancelToken* cancel) {
  // Same path scheme as accepting; only the verb and the check of the answer differ.
  const QString path = invitationPath(invitationId, "reject");
  auto request = send(path, {.method = "POST", .allowCdnFallbackOnTransportError = false, .cancel = cancel});
  groups::checkInvitationRejected(co_await std::move(request));
}

QCoro::Task<> OrvantisApi::revokeOwnGroupInvitation(const CancelToken* cancel) {
  // The path names the current invitation, so no ID is needed or checked.
  auto request = send(QString::fromLatin1("/groups/mine/invitations/current"),
                       {.method = "DELETE", .allowCdnFallbackOnTransportError = false, .cancel = cancel});
  groups::checkInvitationRevoked(co_await std::move(request));
}

QCoro::Task<> OrvantisApi::reserveOwnGroup(const CancelToken* cancel) {
  // Shares its path with cancelOwnPendingGroup; the method alone decides between reserving and
  // cancelling.
  auto request = send(QString::fromLatin1("/groups/mine"),
                       {.method = "POST", .allowCdnFallbackOnTransportError = false, .cancel = cancel});
  groups::checkGroupReserved(co_await std::move(request));
}

QCoro::Task<> OrvantisApi::cancelOwnPendingGroup(const CancelToken* cancel) {
  auto request = send(
      QString::fromLatin1("/groups/mine"),
      {.method = "DELETE", .expectedStatusCode = 204, .allowCdnFallbackOnTransportError = false, .cancel = cancel});
  // A 204 carries no body to check, so the expected status is the whole test. The await is still
  // needed: it is what hands errors to the caller.
  co_await std::move(request);
}

QCoro::Task<bool> OrvantisApi::deleteGroupDevice(QString deviceId, const CancelToken* cancel) {
  // The ID is appended to the path as it stands, so its form has to be checked before the request
  // is built.
  if (!groups::isGroupDeviceId(deviceId)) throw answers::AnswerFormatError("Invalid group device ID");
  auto request = send(QString::fromLatin1("/subscription/group/devices/") + deviceId,
                       {.method = "DELETE", .allowCdnFallbackOnTransportError = false, .cancel = cancel});
  // The result comes from the answer's body; a refusal, a 404 included, is thrown by send instead.
  co_return groups::groupDeviceDeleted(co_await std::move(request));
}

}  // namespace orvantis::api
