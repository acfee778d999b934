#pragma once
// The silence counter of a watched tunnel: failed samples in a row, up to 3.
// From the third the traffic counts as stalled.

namespace orvantis::vpn {

class SchetchikNemoty {
 public:
  static constexpr int kMax = 3;

  int count() const { return count_; }
  bool stalled() const { return count_ > 2; }
  // otmetit: an answered sample resets the count, a silent one adds to it.
  void otmetit(bool answered) { count_ = answered ? 0 : (count_ < kMax ? count_ + 1 : kMax); }
  // sbros
  void sbros() { count_ = 0; }

 private:
  int count_ = 0;
};

}  // namespace orvantis::vpn
