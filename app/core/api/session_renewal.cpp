/*
 * Lets requests that met 401 share one session rotation, and tracks whether a failing session
 * operation may still undo its cookies. The generation number tells late callers that the work is
 * done; the count of foreign rotations answers the rollback question.
 */
#include "app/core/api/session_renewal.h"

namespace orvantis::api {

QCoro::Task<bool> SessionRenewal::renew(const CancelToken* cancel, std::uint64_t generation,
                                        DiagnosticOperation operation) {
  throwIfCancelled(cancel);
  // A request sent at generation 4 that finds 5 here met 401 with the old session, so it needs no
  // second rotation.
  if (generation != generation_) co_return true;
  std::function<QCoro::Task<>()> rotation = [this, operation] { return rotateInto(operation); };
  // Set only when no rotation is running: a request that joins one must not pass for its starter.
  if (!inFlight_.running()) rotationStarter_ = cancel;
  auto shared = inFlight_.run(std::move(rotation));
  co_await awaitUnlessCancelled(std::move(shared), cancel);
  co_return succeeded_;
}

QCoro::Task<> SessionRenewal::rotateInto(DiagnosticOperation operation) {
  auto rotating = rotate_(std::move(operation));
  succeeded_ = co_await std::move(rotating);
  if (!succeeded_) co_return;
  ++generation_;
  // Without a running operation's token the rotation counts as foreign, even if its starter has no
  // token either.
  if (operationToken_ == nullptr || rotationStarter_ != operationToken_) ++foreignRotations_;
}

// The returned check compares the count with its value at the start. It holds `this`, so it must
// not outlive the renewal.
std::function<bool()> SessionRenewal::operationStarted(const CancelToken* cancel) {
  operationToken_ = cancel;
  const std::uint64_t foreignAtStart = foreignRotations_;
  return [this, foreignAtStart] { return foreignRotations_ == foreignAtStart; };
}

void SessionRenewal::operationEnded(const CancelToken* cancel) {
  // An operation clears only its own token, leaving one that another operation has set since.
  if (operationToken_ == cancel) operationToken_ = nullptr;
}

}  // namespace orvantis::api
