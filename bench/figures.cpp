/*
 * Formats one line per figure and judges it against its goal; a figure equal to the limit meets
 * it.
 */
#include "bench/figures.h"

#include <cstdio>
#include <string>

namespace orvantis::bench {
namespace {

const char* verdict(bool met) { return met ? "goal met" : "goal NOT met"; }

// printf needs a terminating zero, which a string_view does not promise.
std::string text(std::string_view view) { return std::string(view); }

}  // namespace

void printBesideFloor(std::string_view name, double figureMs, std::string_view floorName, double floorMs, Goal goal) {
  // A floor of zero prints ratio 0 but still fails a ratio goal; 150 ms over 100 ms gives 1.50,
  // within a limit of 1.5.
  const double ratio = floorMs > 0 ? figureMs / floorMs : 0;
  const bool met = goal.timesFloor ? floorMs > 0 && ratio <= goal.limit : figureMs <= goal.limit;
  std::printf("%s: %.1f ms | floor (%s) %.1f ms | ratio %.2f | goal <= %.1f%s: %s\n", text(name).c_str(), figureMs,
              text(floorName).c_str(), floorMs, ratio, goal.limit, goal.timesFloor ? "x floor" : " ms", verdict(met));
}

void printAgainstLimit(std::string_view name, double value, std::string_view unit, double limit) {
  std::printf("%s: %.2f %s | goal <= %.1f %s: %s\n", text(name).c_str(), value, text(unit).c_str(), limit,
              text(unit).c_str(), verdict(value <= limit));
}

}  // namespace orvantis::bench
