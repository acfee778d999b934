/*
 * Runs each edit of the settings through one serial chain. The public methods only describe an
 * edit as a function; change queues it, and apply runs it on a copy, which is saved and published
 * only if nothing threw.
 */
#include "app/core/adblock/adblock_controller.h"

#include "app/core/adblock/adblock_errors.h"
#include "app/core/adblock/adblock_filter.h"
#include "app/core/adblock/adblock_host.h"

namespace orvantis::adblock {
namespace {

// Only AdBlockUnavailable is replaced by the defaults; any other exception leaves the constructor.
AdBlockSettings storedOrDefaults(PreferencesStore& preferences) {
  try {
    return AdBlockSettings::load(preferences);
  } catch (const AdBlockUnavailable&) {
    return {};
  }
}

}  // namespace

AdBlockController::AdBlockController(PreferencesStore& preferences, QObject* parent)
    : QObject(parent), preferences_(preferences), settings_(storedOrDefaults(preferences)) {}

QCoro::Task<> AdBlockController::setEnabled(bool enabled) {
  return change([enabled](AdBlockSettings& settings) { settings.enabled = enabled; });
}

QCoro::Task<> AdBlockController::addException(const QString& host) {
  std::string name = normalizeAdBlockHost(host.toStdString());
  return change([name = std::move(name)](AdBlockSettings& settings) {
    settings.exceptions.insert(name);
    // Counted after the insert, so a name already in a full set passes and only a new one is
    // refused. The oversized set is apply's copy, which the throw discards.
    if (settings.exceptions.size() > AdBlockSettings::kExceptionLimit) {
      throw AdBlockFormatError("Too many AdBlock exceptions");
    }
  });
}

QCoro::Task<> AdBlockController::removeException(const QString& host) {
  std::string name = normalizeAdBlockHost(host.toStdString());
  return change([name = std::move(name)](AdBlockSettings& settings) { settings.exceptions.erase(name); });
}

QCoro::Task<> AdBlockController::reset() {
  return change([](AdBlockSettings& settings) { settings = AdBlockSettings{}; });
}

QCoro::Task<> AdBlockController::change(std::function<void(AdBlockSettings&)> edit) {
  std::function<QCoro::Task<>()> step = [this, edit] { return apply(edit); };
  QCoro::Task<> running = changes_.run<void>(std::move(step));
  co_await std::move(running);
}

QCoro::Task<> AdBlockController::apply(std::function<void(AdBlockSettings&)> edit) {
  // Copied when the edit's turn comes, not when it was asked for, so it includes the changes
  // queued before it.
  AdBlockSettings next = settings_;
  edit(next);
  if (next.enabled) AdBlockFilter::load();
  next.save(preferences_);
  publish(std::move(next));
  // Makes this a coroutine, so what the edit, the filter or the save throws ends up in the task.
  co_return;
}

void AdBlockController::publish(AdBlockSettings settings) {
  // Replaced before the signal, so slots that read settings() see the new values.
  settings_ = std::move(settings);
  emit changed();
}

}  // namespace orvantis::adblock
