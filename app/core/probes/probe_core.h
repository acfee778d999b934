#pragma once
// One temporary core for a measurement: its configuration (with the server's
// credentials) in a private `orvantis-probe-` folder, and the process. The
// folder goes only once the process has exited. Every live core is tracked
// so that the application's quit ends them all.

#include <QDir>
#include <QObject>
#include <QProcess>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <vector>

namespace orvantis::probes {

inline const QString kProbeFolderPrefix = QStringLiteral("orvantis-probe-");

class ProbeCore : public QObject {
  Q_OBJECT

 public:
  // Writes `configText` to "config.json" in a new private folder under
  // `tempRoot`; none when that fails.
  static std::unique_ptr<ProbeCore> create(const QString& configText, const QString& tempRoot = QDir::tempPath());
  ~ProbeCore() override;  // ends a running process, waiting briefly

  // Starts `corePath -config <folder>/config.json`; false when it cannot start.
  QCoro::Task<bool> start(const QString& corePath);
  bool running() const { return process_.state() != QProcess::NotRunning; }
  // Ends the process (politely first where the platform allows) and waits for its exit.
  QCoro::Task<> end();
  // As `end`, blocking: for the destructor and the application's quit.
  void endNow();
  const QString& folder() const { return folder_; }

 private:
  explicit ProbeCore(QString folder);
  void removeFolder();

  QString folder_;
  QProcess process_;
};

// Ends every live temporary core now, waiting briefly for each, and deletes
// their folders. Runs by itself when the application is about to quit.
void endAllProbeCores();

// The folders of the live temporary cores.
std::vector<QString> liveProbeFolders();

// Deletes the `orvantis-probe-` folders under `tempRoot` that no live core
// owns (left by a crash or a kill); the entry calls it at start. Returns how many.
int purgeLeftoverProbeFolders(const QString& tempRoot = QDir::tempPath());

}  // namespace orvantis::probes
