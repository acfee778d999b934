// The control host, for tests and the run script: switching faults per route,
// publishing another update and reading the request journal. Served only to loopback peers that present
// the control token printed at start.

#include <openssl/crypto.h>

#include "tools/devservice/json_answers.h"
#include "tools/devservice/routes.h"

namespace orvantis::devservice {
namespace {

// The sizes are compared first because CRYPTO_memcmp reads given.size() bytes from both buffers.
// Its time does not depend on where they differ.
bool authorised(const ServiceState& state, const HttpRequest& request) {
  const std::string given = request.header("x-control-token").value_or("");
  return request.peerIsLoopback && given.size() == state.controlToken.size() &&
         CRYPTO_memcmp(given.data(), state.controlToken.data(), given.size()) == 0;
}

// Wraps a handler so that the check runs on each call, before the handler sees the request. The
// state is captured by reference and must outlive the returned handler.
RouteHandler guarded(ServiceState& state, RouteHandler handler) {
  return [&state, handler = std::move(handler)](const RouteCall& call) {
    if (!authorised(state, call.request)) return detailAnswer(403, "Control token required");
    return handler(call);
  };
}

// Swaps the whole plan, then calls the hook if one is set. In this order, a hook that reads
// state.faults finds the new rules.
void replaceFaults(ServiceState& state, std::vector<FaultRule> rules) {
  state.faults.replace(std::move(rules));
  if (state.faultsChanged) state.faultsChanged();
}

}  // namespace

void addControlRoutes(Router& router, ServiceState& state) {
  const std::vector<HostRole> control = {HostRole::control};
  router.add({"GET", "/__control/faults", control,
              guarded(state, [&state](const RouteCall&) { return jsonAnswer(200, state.faults.describe()); })});
  router.add({"POST", "/__control/faults", control, guarded(state, [&state](const RouteCall& call) {
                // With exceptions turned off by the last argument, bad JSON comes back as a
                // discarded value and is answered with 400.
                const nlohmann::json document = nlohmann::json::parse(call.request.body, nullptr, false);
                if (document.is_discarded()) return detailAnswer(400, "faults must be JSON");
                try {
                  // The argument is parsed in full before replaceFaults() is entered, so one bad
                  // rule leaves the current plan as it was. A good list replaces the old rules and
                  // is not added to them.
                  replaceFaults(state, parseFaultRules(document));
                } catch (const std::invalid_argument& problem) {
                  return detailAnswer(400, problem.what());
                }
                return jsonAnswer(200, state.faults.describe());
              })});
  router.add({"DELETE", "/__control/faults", control, guarded(state, [&state](const RouteCall&) {
                // Clearing goes through replaceFaults() as well, so the hook also hears about an
                // emptied plan.
                replaceFaults(state, {});
                return noContent();
              })});
  router.add({"PUT", "/__control/update", control, guarded(state, [&state](const RouteCall& call) {
                const auto document = nlohmann::ordered_json::parse(call.request.body, nullptr, false);
                if (document.is_discarded()) return detailAnswer(400, "the update must be JSON");
                try {
                  // A throw from the parser comes before the assignment, so a refused document
                  // keeps the earlier update in place.
                  state.data.update = parseUpdateRelease(document);
                } catch (const std::invalid_argument& problem) {
                  return detailAnswer(400, problem.what());
                }
                return noContent();
              })});
  router.add({"GET", "/__control/requests", control,
              guarded(state, [&state](const RouteCall&) { return jsonAnswer(200, state.journal.describe()); })});
  router.add({"DELETE", "/__control/requests", control, guarded(state, [&state](const RouteCall&) {
                state.journal.clear();
                return noContent();
              })});
}

}  // namespace orvantis::devservice
