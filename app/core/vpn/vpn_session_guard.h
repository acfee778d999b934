#pragma once
// One watched session at a time, one sample at a time: a sample of an ended
// session, or one that would overlap the running one, is refused.

#include <optional>

namespace orvantis::vpn {

class VpnSessionGuard {
 public:
  int session() const { return session_; }
  int begin() {
    sampling_.reset();
    return ++session_;
  }
  void end(int session) {
    if (session == session_) ++session_;
  }
  bool tryStartSample(int session) {
    if (session != session_ || sampling_) return false;
    sampling_ = session;
    return true;
  }
  void finishSample(int session) {
    if (sampling_ == session) sampling_.reset();
  }

 private:
  int session_ = 0;
  std::optional<int> sampling_;
};

}  // namespace orvantis::vpn
