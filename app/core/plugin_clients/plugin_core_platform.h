#pragma once
// The controller's plugin calls over the `tessel_vless` channels, with the
// status adapter in front of it: every start gets a fresh generation, and
// only events of the current generation, readable and not repeating the
// previous one, pass on.

#include <memory>

#include "app/core/vpn/core_platform.h"
#include "channel/value.h"
#include "host/event_channel.h"
#include "host/method_channel.h"

namespace orvantis::vpn {

class PluginCorePlatform : public CorePlatform {
  Q_OBJECT

 public:
  explicit PluginCorePlatform(host::PluginHost& host, QObject* parent = nullptr);

  QCoro::Task<> initialize() override;
  QCoro::Task<bool> requestPermission() override;
  QCoro::Task<> startVless(StartRequest request) override;
  QCoro::Task<> stopVless() override;
  QCoro::Task<std::optional<QString>> coreVersion() override;
  QCoro::Task<bool> isElevated() override;
  QCoro::Task<bool> restartElevated() override;
  QCoro::Task<std::optional<int>> connectedServerDelay(QString url) override;

  // Reads one status event; none when it is not a status list.
  static std::optional<StatusUpdate> parseStatus(const channel::Value& event);

 private:
  QCoro::Task<channel::Value> call(std::string method, channel::Value arguments, std::chrono::milliseconds timeout);
  void onEvent(const channel::Value& event);

  host::MethodChannel methods_;
  host::EventChannel events_;
  bool generationsSupported_ = false;
  std::optional<std::int64_t> currentGeneration_;
  std::optional<channel::Value> lastEvent_;
  bool listening_ = false;
};

// The next status generation of this process: microseconds since the epoch
// at the first start, then one more per start.
std::int64_t nextStatusGeneration();

}  // namespace orvantis::vpn
