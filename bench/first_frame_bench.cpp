// Prints how long the program takes from its start to the first picture of
// its window: the real `orvantis` started offscreen, in folders of the run's
// own and without a session bus (no keyring, no desktop settings touched),
// reporting the moment on its developer log. Not a test: it asserts nothing.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 5;

// The program's own figure, or -1 when it showed nothing within 30 s.
long firstFrame(const QTemporaryDir& folder) {
  QProcess program;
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
  program.start(QStringLiteral(ORVANTIS_PROGRAM), {});
  static const QRegularExpression line(QStringLiteral("first frame after (\\d+) ms"));
  QByteArray output;
  long figure = -1;
  QElapsedTimer clock;
  clock.start();
  while (figure < 0 && clock.elapsed() < 30000 && program.state() != QProcess::NotRunning) {
    program.waitForReadyRead(200);
    output += program.readAll();
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(output));
    if (match.hasMatch()) figure = match.captured(1).toLong();
  }
  program.terminate();
  if (!program.waitForFinished(10000)) program.kill();
  return figure;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<long> times;
  for (int round = 0; round < kRounds; ++round) {
    const QTemporaryDir folder;
    const long figure = firstFrame(folder);
    if (figure < 0) {
      std::fprintf(stderr, "first_frame_bench: round %d showed no frame\n", round + 1);
      return 1;
    }
    times.push_back(figure);
  }
  std::sort(times.begin(), times.end());
  std::printf("start to first frame (offscreen): %d rounds, median %ld ms, best %ld ms, worst %ld ms\n", kRounds,
              times[times.size() / 2], times.front(), times.back());
  return 0;
}
