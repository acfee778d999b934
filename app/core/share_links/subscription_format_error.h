#pragma once
// Failure of a whole subscription; single bad lines are skipped instead.

#include <stdexcept>

namespace orvantis::links {

class SubscriptionFormatError : public std::runtime_error {
 public:
  enum class Reason {
    kNoLink,       // the text the person gave names no subscription
    kEmpty,        // the subscription came without a single line
    kUnsupported,  // lines came, but none this program reads
  };

  // The message is fixed English text for the diagnostics; screens word the reason.
  explicit SubscriptionFormatError(Reason reason) : std::runtime_error(messageOf(reason)), reason_(reason) {}

  Reason reason() const noexcept { return reason_; }

 private:
  static const char* messageOf(Reason reason) {
    switch (reason) {
      case Reason::kNoLink:
        return "no subscription link";
      case Reason::kEmpty:
        return "subscription is empty";
      case Reason::kUnsupported:
        break;
    }
    return "subscription is invalid or unsupported";
  }

  Reason reason_;
};

}  // namespace orvantis::links
