#pragma once
// Failure of a whole subscription; single bad lines are skipped instead.

#include <stdexcept>

namespace orvantis::links {

class SubscriptionFormatError : public std::runtime_error {
 public:
  enum class Reason { kEmpty, kUnsupported };

  // The message is fixed English text; the program shows it as it is.
  explicit SubscriptionFormatError(Reason reason)
      : std::runtime_error(reason == Reason::kEmpty ? "subscription is empty"
                                                    : "subscription is invalid or unsupported") {}
};

}  // namespace orvantis::links
