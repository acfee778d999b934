#pragma once
// The person's kill switch: while it is on and the connection is made in the
// full tunnel, the firewall lets the computer reach the internet only
// through the tunnel. The block covers the gaps in which there is no
// verified tunnel: it is armed at start-up before anything connects, on an
// unrequested drop and on a stop, and removed once a tunnel is verified.
//
// The switch can be on only in the full tunnel (in proxy mode the block
// would also stop the core): turning it on is refused otherwise, and a
// stored "on" follows the connection only while the tunnel is in effect.

#include <QObject>

#include "app/core/vpn/detached_work.h"
#include "app/core/vpn/kill_switch.h"

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::vpn {

class KillSwitchController : public QObject {
  Q_OBJECT

 public:
  static inline const QString kPreferenceKey = QStringLiteral("orvantis.killSwitch");

  KillSwitchController(PreferencesStore& preferences, KillSwitchPlatform& platform, KillSwitchTimings timings = {});
  ~KillSwitchController() override;

  // The stored choice.
  bool setting() const { return setting_; }
  // The last attempt to turn the switch on did not take effect.
  bool failed() const { return failed_; }
  // A block of an earlier run is in place and could not be removed: this
  // run lacks the rights. Restarting with them removes it.
  bool leftoverNeedsRights() const { return leftoverNeedsRights_; }
  // The block follows the connection now.
  bool inEffect() const { return setting_ && tunnel_; }

  // The switch of the settings screen. On arms and waits for the plugin's
  // verdict; a block that did not take effect leaves the switch off and
  // marks the failure. Refused (false, nothing changed) without the tunnel.
  QCoro::Task<bool> toggle(bool on);

  // The connection's moments. At start-up, before anything connects: arm
  // when in effect, else remove a block an earlier run left.
  QCoro::Task<> reconcile(bool tunnel, bool elevated);
  // The mode in effect changed: the block follows the switch's new effect.
  QCoro::Task<> tunnelChanged(bool tunnel, bool connectionUp);
  // Neither waits for the plugin.
  void tunnelDropped();
  void tunnelVerified();
  // A stop: armed when in effect, else any block removed; before the core goes.
  QCoro::Task<> stopping();

 signals:
  void changed();

 private:
  void store(bool on);
  // Removes any block; one that stays without rights raises the restart offer.
  QCoro::Task<> removeBlock();
  void set(bool& field, bool value);

  PreferencesStore& preferences_;
  KillSwitch killSwitch_;
  bool setting_ = false;
  bool failed_ = false;
  bool leftoverNeedsRights_ = false;
  bool tunnel_ = false;
  bool elevated_ = false;
  DetachedWork work_;
};

}  // namespace orvantis::vpn
