#pragma once
// The connect step of ad blocking: the person's settings are read afresh at
// every connect and, when ad blocking is on, the filter goes into the
// configuration and into the tun2socks fallback's.

#include "app/core/vpn/start_plan.h"

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::vpn {

// False when ad blocking is or may be on but cannot be applied; the plan is
// then not to be started. Stored settings that cannot be read stop the
// connect unless they still say that ad blocking is off: a value nobody can
// read must not silently drop a filter the person turned on.
bool applyAdBlockToPlan(StartPlan& plan, PreferencesStore& preferences);

}  // namespace orvantis::vpn
