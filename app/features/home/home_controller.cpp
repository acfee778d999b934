/*
 * Joins the VPN, kill switch and locale controllers into the values the home screen binds to. A
 * change of connection or language passes through refresh, which rebuilds the cached texts_ and
 * then emits changed; the server label, the mode and the flags are read from the controllers at
 * each call. Connect, disconnect and mode requests go the other way, to the VPN controller.
 */
#include "app/features/home/home_controller.h"

#include "app/core/vpn/kill_switch_controller.h"
#include "app/core/vpn/vpn_controller.h"

namespace orvantis::home {

HomeController::HomeController(vpn::VpnController& vpn, const vpn::KillSwitchController& killSwitch,
                               const l10n::LocaleController& locale, QObject* parent)
    : QObject(parent), vpn_(vpn), killSwitch_(killSwitch), locale_(locale) {
  connect(&locale_, &l10n::LocaleController::changed, this, &HomeController::refresh);
  connect(&vpn_, &vpn::VpnController::changed, this, &HomeController::refresh);
  // Nothing in texts_ depends on the kill switch, so its signal is passed straight on without a
  // rebuild.
  connect(&killSwitch_, &vpn::KillSwitchController::changed, this, &HomeController::changed);
  // Fills texts_ before the first read; until a controller signals, it would otherwise hold only
  // defaults.
  refresh();
}

void HomeController::refresh() {
  texts_ = homeTexts(vpn_.snapshot(), vpn_.canCancelConnection(), locale_.texts());
  emit changed();
}

QString HomeController::serverLabel() const {
  const links::ShareLinkEntry* server =
      shownServer(vpn_.snapshot(), vpn_.connectedServer(), vpn_.connectingServer(), vpn_.selected());
  if (server != nullptr) {
    const QString link = QString::fromStdString(server->url);
    for (const catalogue::ServerGroup& group : vpn_.groups()) {
      // The row shows the name of the group holding the link, not the server's own. A server found
      // in no group falls through to the general texts below.
      if (group.contains(link)) return group.name();
    }
  }
  if (!vpn_.profiles().empty()) return locale_.texts().text(l10n::Text::chooseServer);
  return locale_.texts().text(l10n::Text::noServersYet);
}

QString HomeController::serverRowTarget() const {
  return vpn_.profiles().empty() ? QStringLiteral("/account") : QStringLiteral("/servers");
}

QString HomeController::modeLabel() const { return home::modeLabel(vpn_.effectiveMode(), locale_.texts()); }

bool HomeController::needsElevation() const { return vpn_.needsElevation(); }

void HomeController::switchMode() {
  // Flips the chosen mode, not the effective one that modeLabel shows; the two are separate
  // values.
  const vpn::ConnectionMode other =
      vpn_.connectionMode() == vpn::ConnectionMode::tunnel ? vpn::ConnectionMode::proxy : vpn::ConnectionMode::tunnel;
  vpn_.setConnectionMode(other);
}

void HomeController::restartElevated() { vpn_.restartElevated(); }

bool HomeController::leftoverBlock() const { return killSwitch_.leftoverNeedsRights() && !leftoverBlockDismissed_; }

void HomeController::dismissLeftoverBlock() {
  leftoverBlockDismissed_ = true;
  emit changed();
}

void HomeController::press() {
  // Decides from the same cached texts that label the button, so a press does what the user was
  // last shown.
  if (texts_.buttonConnects) {
    vpn_.connect();
  } else {
    vpn_.disconnect();
  }
}

bool HomeController::connectedAndFlowing() const {
  const vpn::VpnSnapshot& snapshot = vpn_.snapshot();
  return snapshot.state == vpn::VpnState::on && !snapshot.trafficStalled;
}

}  // namespace orvantis::home
