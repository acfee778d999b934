/*
 * Tells the bare unreachable state apart from one that still carries account data.
 */
#include "app/core/account/account_state.h"

namespace orvantis::account {

// A single filled field, such as a saved link, makes this false even while unreachable is set.
bool AccountState::isUnreachableState() const {
  return unreachable && !user && !subscription && !devices && !group && !groupPreviewStatus &&
         !groupSubscriptionsEnabled && !invitations && !invitationSubmitted && !subscriptionLink &&
         !subscriptionUnavailable;
}

}  // namespace orvantis::account
