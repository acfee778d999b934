/*
 * Asks the plugin over its method channel to initialise and publishes the outcome as a state with
 * a detail text. A load error ends the attempt before any call is made.
 */
#include "app/main/plugin_readiness.h"

#include "channel/value.h"
#include "host/method_channel.h"
#include "host/plugin_host.h"

namespace {
constexpr std::chrono::seconds kInitializeTimeout{5};
}

PluginReadiness::PluginReadiness(orvantis::host::PluginHost& host, QObject* parent)
    : QObject(parent), host_(host) {}

QCoro::Task<> PluginReadiness::initialize(QString loadError) {
  if (!loadError.isEmpty()) {
    publish(State::Failed, loadError);
    co_return;
  }
  orvantis::host::MethodChannel vless(host_, QStringLiteral("tessel_vless"));
  const orvantis::host::MethodAnswer answer =
      co_await vless.invoke("initializeVless", orvantis::channel::Map{}, kInitializeTimeout);
  const orvantis::channel::Value* generations = answer.result.Find("status_generation");
  // An answer counts only with a boolean status_generation in it; whether that is true or false is
  // not looked at.
  if (answer.ok() && generations != nullptr && generations->Is<bool>()) {
    publish(State::Ready, QStringLiteral("tessel_vless answered initializeVless"));
  } else {
    publish(State::Failed, QStringLiteral("The plugin did not answer initializeVless"));
  }
}

void PluginReadiness::publish(State state, QString detail) {
  // Both fields are set before the signal, so its receivers do not see a new state with an old
  // detail.
  state_ = state;
  detail_ = std::move(detail);
  emit changed();
}
