// Prints how long the program takes from its start to the first picture of
// its window, beside the same figure of a bare QML window (its floor), each
// started offscreen and reporting the moment itself. Not a test: it asserts
// nothing.

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "bench/figures.h"
#include "bench/median.h"
#include "bench/offscreen_program.h"

namespace {

constexpr int kRounds = 5;

// The program's own figure, or -1 when it showed nothing within 30 s.
long firstFrame(const QString& path) {
  const QTemporaryDir folder;
  QProcess program;
  orvantis::bench::startOffscreen(program, path, folder);
  const long figure = orvantis::bench::waitForFirstFrame(program);
  orvantis::bench::endProgram(program);
  return figure;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<double> frames;
  std::vector<double> floors;
  for (int round = 0; round < kRounds; ++round) {
    const long bare = firstFrame(QStringLiteral(ORVANTIS_BARE_WINDOW));
    const long figure = firstFrame(QStringLiteral(ORVANTIS_PROGRAM));
    if (figure < 0 || bare < 0) {
      std::fprintf(stderr, "first_frame_bench: round %d: %s showed no frame\n", round + 1,
                   figure < 0 ? "the program" : "the bare window");
      return 1;
    }
    frames.push_back(static_cast<double>(figure));
    floors.push_back(static_cast<double>(bare));
  }
  orvantis::bench::printBesideFloor("start to first frame (offscreen, median)", orvantis::bench::median(frames),
                                    "a bare QML window", orvantis::bench::median(floors),
                                    orvantis::bench::Goal::ratio(1.5));
  return 0;
}
