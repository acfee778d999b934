/*
 * Offers a kill switch that turns every arm request down and reports every disarm as done, keeping
 * no state between calls.
 */
#include "plugin/frame/unavailable_kill_switch.h"

namespace orvantis {
namespace {

class UnavailableKillSwitch final : public KillSwitch {
 public:
  bool Arm(const std::string&, const std::string&) override { return false; }
  bool Disarm() override { return true; }
  bool ArmedFlag() override { return false; }
};

}  // namespace

std::shared_ptr<KillSwitch> MakeUnavailableKillSwitch() {
  return std::make_shared<UnavailableKillSwitch>();
}

}  // namespace orvantis
