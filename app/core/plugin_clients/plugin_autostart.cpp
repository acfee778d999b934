/*
 * Reads and sets the start entry with one channel call each; boolAnswer turns an error, a timeout
 * or a reply that is not a bool into false.
 */
#include "app/core/plugin_clients/plugin_autostart.h"

#include "app/core/plugin_clients/plugin_answers.h"
#include "host/method_channel.h"

namespace orvantis::startup {

QCoro::Task<bool> PluginAutostart::get() {
  co_return plugin_clients::boolAnswer(co_await channel_.invoke("autostartGet"), "autostartGet");
}

QCoro::Task<bool> PluginAutostart::set(bool enabled) {
  const channel::Value arguments(channel::Map{{"enabled", enabled}});
  co_return plugin_clients::boolAnswer(co_await channel_.invoke("autostartSet", arguments), "autostartSet");
}

}  // namespace orvantis::startup
