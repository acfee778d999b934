#pragma once
// The connection controller's view of the native plugin: the calls of the
// `tessel_vless` channel it makes and the status events it reads, already
// filtered to the current start's generation. One implementation talks to
// the real plugin; tests may script one where a real core cannot produce
// the order of events they need.

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace orvantis::vpn {

// A call the plugin answered with an error (or did not answer in time).
class PlatformError : public std::runtime_error {
 public:
  PlatformError(std::string code, const std::string& message)
      : std::runtime_error(message), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

enum class NativeState { connected, disconnected, other };

struct StatusUpdate {
  std::int64_t duration = 0;
  std::int64_t uploadSpeed = 0;
  std::int64_t downloadSpeed = 0;
  std::int64_t upload = 0;
  std::int64_t download = 0;
  NativeState state = NativeState::disconnected;
  std::optional<int> socksPort;
};

struct StartRequest {
  QString config;  // the prepared configuration
  QString remark;
  bool proxyOnly = true;
  QStringList bypassSubnets;
  QStringList blockedApps;
};

class CorePlatform : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Each throws PlatformError when the plugin answers with an error.
  virtual QCoro::Task<> initialize() = 0;
  virtual QCoro::Task<bool> requestPermission() = 0;
  // Completes when the core serves; also throws the configuration check's errors.
  virtual QCoro::Task<> startVless(StartRequest request) = 0;
  virtual QCoro::Task<> stopVless() = 0;
  virtual QCoro::Task<std::optional<QString>> coreVersion() = 0;
  virtual QCoro::Task<bool> isElevated() = 0;
  virtual QCoro::Task<bool> restartElevated() = 0;
  // The plugin's own delay through the running connection to `url`; none
  // when it cannot tell (the default, for plugins without the measurement).
  virtual QCoro::Task<std::optional<int>> connectedServerDelay(QString url);

 signals:
  void status(const orvantis::vpn::StatusUpdate& update);
};

}  // namespace orvantis::vpn
