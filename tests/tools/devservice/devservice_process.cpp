/*
 * Runs the service as a child process and takes its first output line as JSON. The constructor
 * blocks until a line break arrives, the child ends or 20 s pass, and only a "ready" line fills
 * start_. Check ready() before base() and the key accessors, because value() throws on a null
 * document.
 */
#include "tests/tools/devservice/devservice_process.h"

#include <QDeadlineTimer>

#include <csignal>
#include <sys/prctl.h>

namespace orvantis::testing {

DevServiceProcess::DevServiceProcess(const QString& program, const QStringList& extraArguments,
                                     const QString& stateDir)
    : stateDir_(stateDir) {
  // Held as a member, so the temporary folder outlives the process and is removed after it.
  if (stateDir_.isEmpty()) stateDir_ = freshStateDir_.emplace().path();
  process_.setProgram(program);
  process_.setArguments(QStringList{"--state-dir", stateDir_} + extraArguments);
  // A test that crashes or is killed must not leave the service listening.
  process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
  process_.start();
  const QDeadlineTimer deadline(20000);
  QByteArray output;
  while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning && !output.contains('\n')) {
    process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    output += process_.readAllStandardOutput();
  }
  const qsizetype end = output.indexOf('\n');
  if (end < 0) return;
  // With exceptions off, broken JSON comes back discarded and start_ stays null.
  const auto line = nlohmann::json::parse(output.left(end).toStdString(), nullptr, false);
  if (!line.is_discarded() && line.value("event", "") == "ready") start_ = line;
}

DevServiceProcess::~DevServiceProcess() {
  process_.terminate();
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

std::string DevServiceProcess::base(const char* host) const { return "https://" + start_.value(host, std::string()); }

QByteArray DevServiceProcess::errorOutput() {
  // Each read empties the process buffer, so the text is collected here.
  errors_ += process_.readAllStandardError();
  return errors_;
}

}  // namespace orvantis::testing
