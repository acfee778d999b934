#pragma once
// The one client of the service's HTTP API. JSON requests go under
// /api/v1/public, first to the primary host and, once that host cannot be
// reached, to the CDN host, where sign-in, registration and session refresh
// travel sealed. A request answered 401 renews the session once and is
// repeated; every failure becomes an OrvantisApiException (or AnswerFormatError
// for an answer without its required form, ApiCancelled for a cancelled
// token); every request leaves one diagnostic record, never its contents.

#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>
#include <vector>

#include "app/core/api/api_route.h"
#include "app/core/api/api_settings.h"
#include "app/core/api/api_transport.h"
#include "app/core/api/cancellation.h"
#include "app/core/api/cdn_fallback_window.h"
#include "app/core/api/notice.h"
#include "app/core/api/orvantis_devices.h"
#include "app/core/api/orvantis_subscription.h"
#include "app/core/api/orvantis_user.h"
#include "app/core/api/registration_form.h"
#include "app/core/api/session_cookies.h"
#include "app/core/api/session_renewal.h"
#include "app/core/api/tester_state.h"
#include "app/core/diagnostics/diagnostic_operation.h"
#include "app/core/foundation/async_helpers.h"
#include "app/core/groups/group_capabilities.h"
#include "app/core/groups/group_invitations.h"

namespace orvantis::api {

// The two answers the group's read model is built from (by its own checks).
struct GroupSubscriptionAnswers {
  nlohmann::json group;
  nlohmann::json devices;
};

class OrvantisApi {
 public:
  // `cookies` outlives the client; `clock` drives the CDN window (tests).
  OrvantisApi(ApiSettings settings, SessionCookies& cookies, CdnFallbackWindow::Clock clock = {});
  OrvantisApi(const OrvantisApi&) = delete;
  OrvantisApi& operator=(const OrvantisApi&) = delete;

  // Account. Each starts an account attempt: a CDN route the service
  // refused is left for the primary host first.
  QCoro::Task<> login(QString email, QString password, const CancelToken* cancel = nullptr);
  // Whether the referral code was applied, when the service says.
  QCoro::Task<std::optional<bool>> register_(RegistrationForm form, const CancelToken* cancel = nullptr);
  QCoro::Task<OrvantisUser> me(const CancelToken* cancel = nullptr);
  // Never fails for the request; the session's cookies are cleared always.
  QCoro::Task<> logout();
  // The address the code went to, when the service names it.
  QCoro::Task<std::optional<QString>> requestEmailVerification(QString email, const CancelToken* cancel = nullptr);
  QCoro::Task<> confirmEmailVerification(QString code, const CancelToken* cancel = nullptr);
  QCoro::Task<> changeEmail(QString email, const CancelToken* cancel = nullptr);
  QCoro::Task<> requestPasswordRecovery(QString email, const CancelToken* cancel = nullptr);
  QCoro::Task<> confirmPasswordRecovery(QString email, QString code, QString newPassword,
                                        const CancelToken* cancel = nullptr);

  // None when the service has none (404) or the record has no link.
  QCoro::Task<std::optional<OrvantisSubscription>> subscription(const CancelToken* cancel = nullptr);
  QCoro::Task<std::optional<OrvantisDevices>> devices(const CancelToken* cancel = nullptr);
  QCoro::Task<std::vector<Notice>> notices();
  QCoro::Task<TesterState> testerState();
  QCoro::Task<TesterState> testerJoin();
  QCoro::Task<TesterState> testerLeave();

  // Groups. The changing requests are never repeated on the CDN.
  QCoro::Task<groups::GroupCapabilities> groupSubscriptionsCapabilities(const CancelToken* cancel = nullptr);
  QCoro::Task<std::optional<GroupSubscriptionAnswers>> groupSubscription(const CancelToken* cancel = nullptr);
  QCoro::Task<std::optional<QString>> ownGroupProfileUrl(const CancelToken* cancel = nullptr);
  QCoro::Task<std::vector<groups::GroupIncomingInvitation>> ownGroupInvitations(const CancelToken* cancel = nullptr);
  QCoro::Task<> issueGroupInvitation(QString email, const CancelToken* cancel = nullptr);
  QCoro::Task<> acceptGroupInvitation(std::int64_t invitationId, const CancelToken* cancel = nullptr);
  QCoro::Task<> rejectGroupInvitation(std::int64_t invitationId, const CancelToken* cancel = nullptr);
  QCoro::Task<> revokeOwnGroupInvitation(const CancelToken* cancel = nullptr);
  QCoro::Task<> reserveOwnGroup(const CancelToken* cancel = nullptr);
  QCoro::Task<> cancelOwnPendingGroup(const CancelToken* cancel = nullptr);
  // True only when the service confirms both the deletion and the disconnect.
  QCoro::Task<bool> deleteGroupDevice(QString deviceId, const CancelToken* cancel = nullptr);

  // Whether a session is saved for the primary or the CDN host.
  QCoro::Task<bool> hasSavedAccountSession();
  // `action` with the cookie state rolled back when it fails.
  template <typename T>
  QCoro::Task<T> sessionOperation(const CancelToken* cancel, std::function<QCoro::Task<T>()> action) {
    return guarded<T>(cancel, std::move(action), true);
  }
  // `action` keeping whatever cookies it left.
  template <typename T>
  QCoro::Task<T> existingSessionOperation(const CancelToken* cancel, std::function<QCoro::Task<T>()> action) {
    return guarded<T>(cancel, std::move(action), false);
  }

  // The primary host failed within the last 60 s and has not answered since.
  bool preferCdnForDownloads() const { return route_.preferCdnForDownloads(); }
  bool onCdnRoute() const { return route_.onCdn(); }
  // Grows by one with every successful session rotation.
  std::uint64_t sessionGeneration() const { return renewal_.generation(); }

 private:
  // Callers start a request in a statement of its own and await it after:
  // gcc 12 destroys an aggregate temporary inside a co_await expression twice.
  struct SendOptions {
    QByteArray method = "GET";
    std::optional<nlohmann::ordered_json> body{};
    std::optional<int> expectedStatusCode{};
    bool retryOnUnauthorized = true;
    bool allowCdnFallbackOnTransportError = true;
    const CancelToken* cancel = nullptr;
    std::optional<DiagnosticOperation> diagnosticOperation{};
  };

  // The request primitive: the answer's JSON object (empty when the body is
  // not one) for a status up to 299; throws for everything else.
  QCoro::Task<nlohmann::json> send(QString path, SendOptions options);
  // `send`, with a 404 answer as none.
  QCoro::Task<std::optional<nlohmann::json>> sendUnless404(QString path, SendOptions options);
  // One exchange with the session's cookies loaded and stored.
  QCoro::Task<ApiExchange> exchangeWithCookies(QUrl url, const SendOptions& options);
  QCoro::Task<LoadedCookies> loadCookies(QUrl url);

  // The plain refresh, sealed where the CDN refuses it: true when rotated,
  // false when the session is gone.
  QCoro::Task<bool> rotateSession(DiagnosticOperation operation);
  QCoro::Task<> sealedRefresh(DiagnosticOperation operation);
  // Plain sign-in or registration on the primary host, sealed on the CDN.
  QCoro::Task<nlohmann::json> plainOrSealedSignIn(std::string action, const CancelToken* cancel, QString plainPath,
                                                  nlohmann::ordered_json body);

  // The operation's requests carry its token; a session rotation started by
  // any other request while it runs is kept even when the operation fails.
  template <typename T>
  QCoro::Task<T> guarded(const CancelToken* cancel, std::function<QCoro::Task<T>()> action, bool rollback) {
    std::function<bool()> noForeignRotation = renewal_.operationStarted(cancel);
    std::function<bool()> rollbackOnFailure = rollback ? std::move(noForeignRotation) : nullptr;
    std::exception_ptr failure;
    auto result = std::make_shared<std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>>();
    try {
      if constexpr (std::is_void_v<T>) {
        auto running = cookies_.operation(std::move(action), std::move(rollbackOnFailure), cancel);
        co_await std::move(running);
      } else {
        std::function<QCoro::Task<>()> step = [result, action] { return keepResult<T>(action, result); };
        auto running = cookies_.operation(std::move(step), std::move(rollbackOnFailure), cancel);
        co_await std::move(running);
      }
    } catch (...) {
      failure = std::current_exception();
    }
    renewal_.operationEnded(cancel);
    if (failure) std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>) co_return std::move(**result);
  }
  // Runs `action` into `out`; the frame owns both, whoever holds the task.
  template <typename T>
  static QCoro::Task<> keepResult(std::function<QCoro::Task<T>()> action, std::shared_ptr<std::optional<T>> out) {
    *out = co_await action();
  }

  ApiSettings settings_;
  SessionCookies& cookies_;
  std::unique_ptr<ApiTransport> transport_;
  ApiRoute route_;
  SessionRenewal renewal_;
};

}  // namespace orvantis::api
