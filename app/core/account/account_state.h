#pragma once
// What the application knows about the account: one immutable value, and
// the view of it that screens watch (loading, the value, or a failure).

#include <QString>
#include <exception>
#include <optional>
#include <vector>

#include "app/core/api/orvantis_devices.h"
#include "app/core/api/orvantis_subscription.h"
#include "app/core/api/orvantis_user.h"
#include "app/core/groups/group_invitations.h"
#include "app/core/groups/group_subscription_read.h"

namespace orvantis::account {

enum class GroupPreviewStatus { loading, loaded, error };

// The clean-up steps of a sign-out that can fail on their own.
enum class SignOutStep { disconnect, servers, link, session };

struct AccountState {
  std::optional<api::OrvantisUser> user{};
  // The personal record as the service gave it; on the personal path only
  // when it carries a link.
  std::optional<api::OrvantisSubscription> subscription{};
  std::optional<api::OrvantisDevices> devices{};
  std::optional<groups::GroupSubscriptionRead> group{};
  // None when group reading is off.
  std::optional<GroupPreviewStatus> groupPreviewStatus{};
  bool groupSubscriptionsEnabled = false;
  std::optional<std::vector<groups::GroupIncomingInvitation>> invitations{};
  bool invitationSubmitted = false;
  // The saved link of a sign-in by subscription link.
  std::optional<QString> subscriptionLink{};
  // The subscription could not be downloaded or verified this time.
  bool subscriptionUnavailable = false;
  // The service could not be reached and nothing is saved.
  bool unreachable = false;
  // The saved session could not be read: the protected store failed. Not
  // the same as signed out, nor as an unreachable service.
  bool sessionUnreadable = false;
  // Signed out, but these clean-up steps failed; the person is told.
  std::vector<SignOutStep> signOutFailures{};

  static AccountState signedOut() { return {}; }
  static AccountState unreachableState() { return {.unreachable = true}; }
  static AccountState sessionUnreadableState() { return {.sessionUnreadable = true}; }
  // No user, no link, neither unreachable nor unreadable.
  bool isSignedOut() const { return !user && !subscriptionLink && !unreachable && !sessionUnreadable; }
  bool isUnreachableState() const;
};

// The account as screens see it.
struct AccountView {
  enum class Phase { loading, data, error };
  Phase phase = Phase::loading;
  AccountState data;  // the value for `data`
  QString error;      // a message fit for the screen, for `error`
  // The failure itself, for screens that word each kind their own way.
  std::exception_ptr failure{};

  static AccountView loading() { return {}; }
  static AccountView of(AccountState state) { return {Phase::data, std::move(state), {}}; }
  static AccountView failed(QString message, std::exception_ptr failure = {}) {
    return {Phase::error, {}, std::move(message), std::move(failure)};
  }
};

}  // namespace orvantis::account
