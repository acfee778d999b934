#pragma once
// The silence counter of a watched tunnel: failed samples in a row, up to 3.
// From the third the traffic counts as stalled.

namespace orvantis::vpn {

class SilenceCounter {
 public:
  static constexpr int kMax = 3;

  int count() const { return count_; }
  bool stalled() const { return count_ == kMax; }
  // An answered sample resets the count, a silent one adds to it.
  void record(bool answered) { count_ = answered ? 0 : (count_ < kMax ? count_ + 1 : kMax); }
  void reset() { count_ = 0; }

 private:
  int count_ = 0;
};

}  // namespace orvantis::vpn
