#pragma once
// The service as a child process for a test: a fresh state folder (or the one
// a build compiled the keys of), the start line read back, the control host
// driven with the printed token.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace orvantis::testing {

class DevServiceProcess {
 public:
  // Starts `program` and waits up to 20 s for its start line; ready() tells
  // whether it came. Without `stateDir` the service gets a fresh folder.
  explicit DevServiceProcess(const QString& program, const QStringList& extraArguments = {},
                             const QString& stateDir = {});
  ~DevServiceProcess();

  bool ready() const { return !start_.is_null(); }
  const nlohmann::json& startLine() const { return start_; }
  QString stateDir() const { return stateDir_; }

  // "https://" + the printed authority of a host ("primary", "cdn", "subscription", "control").
  std::string base(const char* host) const;

  std::string caPath() const { return start_.value("ca", ""); }
  std::string sealingPublicKey() const { return start_.value("sealing_public_key", ""); }
  std::string controlToken() const { return start_.value("control_token", ""); }

  // Everything the service wrote to its error stream so far.
  QByteArray errorOutput();

 private:
  std::optional<QTemporaryDir> freshStateDir_;
  QString stateDir_;
  QProcess process_;
  nlohmann::json start_;
  QByteArray errors_;
};

}  // namespace orvantis::testing
