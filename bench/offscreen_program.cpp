/*
 * Runs a program under test through one QProcess: start it, wait for its first-frame line, end it.
 * The steps depend on each other, since startOffscreen switches on the log category and merges
 * stderr into stdout, and waitForFirstFrame looks for the line in that merged output.
 */
#include "bench/offscreen_program.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace orvantis::bench {

void startOffscreen(QProcess& program, const QString& path, const QTemporaryDir& folder) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orvantis.debug.debug=true"));
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
  environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
    environment.insert(QString::fromLatin1(name), folder.filePath(QString::fromLatin1(name)));
  }
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(path, {});
}

long waitForFirstFrame(QProcess& program) {
  static const QRegularExpression line(QStringLiteral("first frame after (\\d+) ms"));
  QByteArray output;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 30000 && program.state() != QProcess::NotRunning) {
    program.waitForReadyRead(200);
    // Output is collected because a read can stop mid-line. With "first frame after 12" in hand
    // the pattern still waits for " ms", so a number cut in half is not returned.
    output += program.readAll();
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(output));
    if (match.hasMatch()) return match.captured(1).toLong();
  }
  return -1;
}

void endProgram(QProcess& program) {
  program.terminate();
  if (!program.waitForFinished(10000)) program.kill();
}

}  // namespace orvantis::bench
