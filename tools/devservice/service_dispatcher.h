#pragma once
// Turns one request on one host into what the connection does: answer (maybe
// late, maybe with its body sent wrongly), never answer, or reset. Faults switched on for the route apply here.

#include "tools/devservice/router.h"
#include "tools/devservice/service_state.h"

namespace orvantis::devservice {

struct Outcome {
  enum class Kind { respond, stall, reset };
  Kind kind = Kind::respond;
  HttpResponse response;
  int delayMs = 0;
  BodyShape shape;
};

class ServiceDispatcher {
 public:
  ServiceDispatcher(ServiceState& state, const Router& router) : state_(state), router_(router) {}

  Outcome handle(const HttpRequest& request, HostRole host);

 private:
  HttpResponse faultAnswer(const FaultRule& fault);

  ServiceState& state_;
  const Router& router_;
};

}  // namespace orvantis::devservice
