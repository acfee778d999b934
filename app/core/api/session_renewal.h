#pragma once
// The renewal of the session when a request meets 401: one rotation, shared
// by every request that met it, run under no caller's token (the transport's
// deadlines bound it) while each caller stops waiting on its own. A rotation
// started by a request outside the running session operation is "foreign":
// that operation keeps it even when it fails and rolls its cookies back.

#include <QCoroTask>

#include <cstdint>
#include <functional>

#include "app/core/api/cancellation.h"
#include "app/core/diagnostics/diagnostic_operation.h"
#include "app/core/foundation/async_helpers.h"

namespace orvantis::api {

class SessionRenewal {
 public:
  // True when the session was rotated; false when it is gone; throws for the rest.
  using Rotate = std::function<QCoro::Task<bool>(DiagnosticOperation operation)>;

  explicit SessionRenewal(Rotate rotate) : rotate_(std::move(rotate)) {}

  // Grows by one with every successful rotation.
  std::uint64_t generation() const { return generation_; }

  // Whether the session is renewed for a request sent at `generation`: at
  // once when another request renewed it meanwhile, else by a shared rotation.
  QCoro::Task<bool> renew(const CancelToken* cancel, std::uint64_t generation, DiagnosticOperation operation);

  // A session operation under `cancel` starts; the answer says, when it
  // fails, whether its cookies may still be rolled back (no foreign
  // rotation happened meanwhile).
  std::function<bool()> operationStarted(const CancelToken* cancel);
  void operationEnded(const CancelToken* cancel);

 private:
  QCoro::Task<> rotateInto(DiagnosticOperation operation);

  Rotate rotate_;
  SingleFlight inFlight_;
  bool succeeded_ = false;
  std::uint64_t generation_ = 0;
  // The token of the running session operation, and of the request that
  // started the running rotation.
  const CancelToken* operationToken_ = nullptr;
  const CancelToken* rotationStarter_ = nullptr;
  // Rotations started outside the running session operation.
  std::uint64_t foreignRotations_ = 0;
};

}  // namespace orvantis::api
