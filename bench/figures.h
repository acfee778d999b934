#pragma once
// How every bench prints a figure: beside its floor (the same work done the
// plainest way, measured in the same run, so the ratio holds on a noisy
// machine), with the ratio and whether the goal is met. Goals are printed,
// never enforced.

#include <string_view>

namespace orvantis::bench {

struct Goal {
  double limit = 0;
  bool timesFloor = true;  // limit × floor, else an absolute limit in the figure's unit

  static Goal ratio(double limit) { return {limit, true}; }
  static Goal atMost(double limit) { return {limit, false}; }
};

// One line: the figure in ms, its floor in ms, their ratio, the goal and its verdict.
void printBesideFloor(std::string_view name, double figureMs, std::string_view floorName, double floorMs, Goal goal);

// One line for a figure without a floor (a share or an amount), against its absolute goal.
void printAgainstLimit(std::string_view name, double value, std::string_view unit, double limit);

}  // namespace orvantis::bench
