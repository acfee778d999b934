/*
 * Feeds the servers screen with rows built from the VPN controller, the probe state and the
 * current language, and passes the screen's actions back. Changes in those three go through
 * update(), which replaces the rows before it emits changed(). The two stored switches emit
 * changed() directly, since no row depends on them. Only the rows are kept here; the status and
 * switch getters read the live objects. Selecting and measuring run as coroutines that write their
 * failures to the debug log.
 */
#include "app/features/servers/servers_controller.h"

#include "app/core/foundation/debug_log.h"
#include "app/core/l10n/texts.h"
#include "app/core/probes/probe_controller.h"
#include "app/core/recovery/stored_switch.h"
#include "app/core/vpn/vpn_controller.h"
#include "app/features/servers/server_rows.h"

namespace orvantis::servers {

using l10n::Text;

ServersController::ServersController(vpn::VpnController& vpn, probes::ProbeController& probes,
                                     recovery::StoredSwitch& autoServer, recovery::StoredSwitch& autoReconnect,
                                     const l10n::LocaleController& locale, QObject* parent)
    : QObject(parent),
      vpn_(vpn),
      probes_(probes),
      autoServer_(autoServer),
      autoReconnect_(autoReconnect),
      locale_(locale) {
  connect(&locale_, &l10n::LocaleController::changed, this, &ServersController::update);
  connect(&vpn_, &vpn::VpnController::changed, this, &ServersController::update);
  connect(&probes_, &probes::ProbeController::changed, this, &ServersController::update);
  connect(&autoServer_, &recovery::StoredSwitch::changed, this, &ServersController::changed);
  connect(&autoReconnect_, &recovery::StoredSwitch::changed, this, &ServersController::changed);
  // Builds the rows from the state that already exists, so the screen need not wait for a first
  // signal.
  update();
}

bool ServersController::autoServer() const { return autoServer_.on(); }
bool ServersController::autoReconnect() const { return autoReconnect_.on(); }
void ServersController::setAutoServer(bool on) { autoServer_.set(on); }
void ServersController::setAutoReconnect(bool on) { autoReconnect_.set(on); }

void ServersController::update() {
  groups_.setRows(serverRows(vpn_.groups(), vpn_.selectedLink(), probes_.state(), locale_.texts()));
  emit changed();
}

QString ServersController::probeStatus() const {
  const probes::ProbeState& state = probes_.state();
  const l10n::L& l = locale_.texts();
  // The order decides: a run in progress hides the wording for results already stored, and an
  // incomplete run is called partial even when it has results.
  if (state.running) return l.text(Text::probeChecking);
  if (state.incomplete) return l.text(Text::probePartial);
  if (state.hasResults()) return l.text(Text::probeMeasured);
  return {};
}

bool ServersController::probing() const { return probes_.state().running; }
bool ServersController::skippedWhileConnected() const { return probes_.state().skippedWhileConnected; }

void ServersController::refresh() {
  // The returned task is dropped, not awaited; the QCoro coroutine has started by then and carries
  // on without its handle.
  if (!probing()) measureAll();
}

// Exceptions have to be caught inside the coroutine: refresh() drops the task, so one that left it
// would reach no handler.
QCoro::Task<> ServersController::measureAll() {
  // The outcome is the probe state the screen follows; a failed run leaves
  // its partial results there.
  try {
    auto measuring = probes_.runAll();
    co_await std::move(measuring);
  } catch (const std::exception& failure) {
    debugLine(QStringLiteral("measuring all servers failed: ") + QString::fromUtf8(failure.what()));
  }
}

void ServersController::select(const QString& id) { selectServer(id); }

// Takes the id by value because the coroutine can still be running after select() has returned and
// its reference is gone.
QCoro::Task<> ServersController::selectServer(QString id) {
  // A restart onto the new server may fail; the snapshot tells the person.
  try {
    auto selecting = vpn_.select(std::move(id));
    co_await std::move(selecting);
  } catch (const std::exception& failure) {
    debugLine(QStringLiteral("selecting the server failed: ") + QString::fromUtf8(failure.what()));
  }
}

}  // namespace orvantis::servers
