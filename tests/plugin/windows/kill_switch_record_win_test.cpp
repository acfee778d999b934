// The reason a refused arm leaves in the diagnostics log. A program of its
// own: the log keeps a repeated record only once per 5 s.

#include <gtest/gtest.h>

#include "tests/plugin/system/diagnostics_records.h"
#include "tests/plugin/windows/kill_switch_fixture.h"

namespace orvantis::testing {
namespace {

// Breaks one precondition of an arm per row, through the node list, the elevated flag or the
// firewall state, and requires exactly one new record that names it. Each row builds its own
// switch after the fixture is changed, and the five events differ, so no row's record is a repeat
// of an earlier one.
TEST_F(KillSwitchTest, ARefusedArmRecordsItsReason) {
  const struct {
    const char* nodes;
    bool elevated;
    void (*firewall)(std::optional<platform::FirewallState>&);
    const char* record;
  } cases[] = {
      {"example.com", true, [](std::optional<platform::FirewallState>&) {},
       "source=VpnService phase=start event=invalid_arguments"},
      {"", false, [](std::optional<platform::FirewallState>&) {}, "source=VpnService phase=start event=not_elevated"},
      {"", true, [](std::optional<platform::FirewallState>& state) { state.reset(); },
       "source=VpnService phase=start event=firewall_unknown"},
      {"", true, [](std::optional<platform::FirewallState>& state) { state->enabled[2] = false; },
       "source=VpnService phase=start event=firewall_off"},
      {"", true, [](std::optional<platform::FirewallState>& state) { state->groupPolicyOverride = true; },
       "source=VpnService phase=start event=group_policy"},
  };
  for (const auto& c : cases) {
    // Saved before the row edits it in place. Without the copy, the third row's reset() would
    // leave the fourth to write enabled[2] through an empty optional.
    const std::optional<platform::FirewallState> before = firewall_->state;
    elevated_ = c.elevated;
    c.firewall(firewall_->state);
    NetshKillSwitch killSwitch(SwitchSetup());
    EXPECT_EQ(RecordsAddedBy([&] { EXPECT_FALSE(killSwitch.Arm(kApplication, c.nodes)); }), Records{c.record});
    firewall_->state = before;
  }
}

}  // namespace
}  // namespace orvantis::testing
