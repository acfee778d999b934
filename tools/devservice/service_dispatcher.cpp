/*
 * Carries a request from routing to an outcome and records it. The router's match supplies the
 * route pattern by which faults are looked up; a fault may replace the handler, or let it run and
 * only change how its answer is sent. The journal and the log line come last, because they need
 * the final status.
 */
#include "tools/devservice/service_dispatcher.h"

#include <iostream>

#include "tools/devservice/json_answers.h"
#include "tools/devservice/session_cookies.h"

namespace orvantis::devservice {

HttpResponse ServiceDispatcher::faultAnswer(const FaultRule& fault) {
  HttpResponse answer{fault.status.value_or(200), {}, fault.body.value_or("")};
  if (!answer.body.empty()) answer.headers.emplace_back("Content-Type", fault.contentType);
  if (fault.location) answer.headers.emplace_back("Location", *fault.location);
  // This opens a real session in the shared store, so the cookies work on later requests. If no
  // account has the email, the answer goes out without cookies.
  if (fault.sessionCookiesFor) {
    if (const AccountEntry* account = state_.data.accountByEmail(*fault.sessionCookiesFor)) {
      setSessionCookies(answer, state_.sessions.open(account->id, state_.now()), state_.sessions, state_.now());
    }
  }
  return answer;
}

Outcome ServiceDispatcher::handle(const HttpRequest& request, HostRole host) {
  const auto found = router_.find(request.method, request.path, host);
  const RouteMatch* match = std::get_if<RouteMatch>(&found);
  // Paths are not logged: they may carry sealed tokens or subscription codes.
  const std::string route = match ? match->route->pattern : "(no route)";

  Outcome outcome;
  // The control host is exempt from faults, so it stays usable while they are switched on.
  const auto fault = host == HostRole::control ? std::nullopt
                                               : state_.faults.take(host, request.method, route, request.path);
  // Stall wins over reset, and reset over a replacement answer; in these three cases the handler
  // does not run and changes no state. A fault with just a delay or a body shape falls through to
  // the handler.
  if (fault && fault->stall) {
    outcome.kind = Outcome::Kind::stall;
  } else if (fault && fault->reset) {
    outcome.kind = Outcome::Kind::reset;
  } else if (fault && (fault->status || fault->body || fault->location || fault->sessionCookiesFor)) {
    outcome.response = faultAnswer(*fault);
  } else if (match) {
    outcome.response = match->route->handler(RouteCall{request, match->params, host});
  } else {
    outcome.response = detailAnswer(std::get<int>(found), std::get<int>(found) == 405 ? "Method Not Allowed" : "Not Found");
  }
  if (fault) {
    outcome.delayMs = fault->delayMs;
    outcome.shape = fault->shape;
  }

  // Status 0 marks a request that got no answer, in the journal as well.
  const int status = outcome.kind == Outcome::Kind::respond ? outcome.response.status : 0;
  if (host != HostRole::control) {
    state_.journal.record(host, request, route, status, match && match->route->journalBody);
  }
  std::cerr << "devservice: " << hostRoleName(host) << " " << request.method << " " << route << " "
            << (outcome.kind == Outcome::Kind::stall   ? "stall"
                : outcome.kind == Outcome::Kind::reset ? "reset"
                                                       : std::to_string(status))
            << "\n";
  return outcome;
}

}  // namespace orvantis::devservice
