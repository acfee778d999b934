#pragma once
// A sealed request that could not be made: the cryptography library failed,
// the service key is malformed or of low order, or the body is unusable. The
// request is then not sent.

#include <stdexcept>

namespace orvantis::sealed {

class SealingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace orvantis::sealed
