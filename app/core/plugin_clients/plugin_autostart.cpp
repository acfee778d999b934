#include "app/core/plugin_clients/plugin_autostart.h"

#include "app/core/foundation/debug_log.h"
#include "host/method_channel.h"

namespace orvantis::startup {
namespace {

// A platform error is a debug line and false; a missing handler is silent.
bool BoolAnswer(const host::MethodAnswer& answer, const char* method) {
  if (answer.kind == host::MethodAnswer::Kind::kError || answer.kind == host::MethodAnswer::Kind::kTimedOut) {
    debugLine(QString::fromLatin1(method) + QStringLiteral(" did not answer: ") +
              QString::fromStdString(answer.code.empty() ? "timeout" : answer.code));
    return false;
  }
  const bool* value = answer.result.As<bool>();
  return answer.ok() && value != nullptr && *value;
}

}  // namespace

QCoro::Task<bool> PluginAutostart::get() {
  co_return BoolAnswer(co_await channel_.invoke("autostartGet"), "autostartGet");
}

QCoro::Task<bool> PluginAutostart::set(bool enabled) {
  const channel::Value arguments(channel::Map{{"enabled", enabled}});
  co_return BoolAnswer(co_await channel_.invoke("autostartSet", arguments), "autostartSet");
}

}  // namespace orvantis::startup
