/*
 * Builds a full set of services that do no work and answer each call with a fixed value. The
 * plugin can therefore call its engine, kill switch and system pointers without null checks.
 * Nothing here keeps state, so the order of calls does not matter.
 */
#include "plugin/frame/unavailable_services.h"

namespace orvantis {
namespace {

class UnavailableEngine final : public Engine {
 public:
  bool Start(const std::string&, bool, const std::vector<std::string>&, TunnelBackend) override {
    return false;
  }
  std::string LastError() override { return {}; }
  void Stop() override {}
  TrafficTotals GetTrafficStats() override { return {}; }
  // MeasureDelay passes this -1 on as a successful answer, so the application receives the number
  // and not an error.
  int GetServerDelay(const std::string&, const std::string&) override { return -1; }
  int GetConnectedServerDelay(const std::string&) override { return -1; }
  std::string GetCoreVersion() override { return "Unknown"; }
  bool RemoveLeftoverSystemProxy() override { return false; }
};

class UnavailableKillSwitch final : public KillSwitch {
 public:
  bool Arm(const std::string&, const std::string&) override { return false; }
  bool Disarm() override { return true; }
  bool ArmedFlag() override { return false; }
};

class UnavailableSystemIntegration final : public SystemIntegration {
 public:
  bool AutostartGet() override { return false; }
  bool AutostartSet(bool) override { return false; }
  bool IsElevated() override { return false; }
  bool RestartElevated() override { return false; }
  SecretReadResult SecretRead(const std::string&) override {
    // Must be kFailed and not kAbsent: AnswerSecretRead turns kFailed into SECRET_READ_FAILED,
    // while kAbsent would be answered as a success, as if the key had never been stored.
    return {SecretReadStatus::kFailed, {}};
  }
  bool SecretWrite(const std::string&, const std::string&) override { return false; }
  bool SecretDelete(const std::string&) override { return false; }
};

}  // namespace

PluginServices MakeUnavailableServices() {
  return PluginServices{std::make_shared<UnavailableEngine>(),
                        std::make_shared<UnavailableKillSwitch>(),
                        std::make_shared<UnavailableSystemIntegration>()};
}

}  // namespace orvantis
