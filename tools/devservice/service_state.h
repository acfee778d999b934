/*
 * Holds the data, sessions, replay memory, faults and journal of one run in a single object that
 * the dispatcher and handlers change by reference.
 */
#pragma once
// Everything the route handlers share for one service run.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "tools/devservice/fault_plan.h"
#include "tools/devservice/host_role.h"
#include "tools/devservice/key_material.h"
#include "tools/devservice/request_journal.h"
#include "tools/devservice/sealed_freshness.h"
#include "tools/devservice/service_data.h"
#include "tools/devservice/session_store.h"
#include "tools/devservice/state_folder.h"

namespace orvantis::devservice {

struct ServiceState {
  // `sessions` reads its lifetimes from the member `data`, so `data` must stay declared before it.
  ServiceState(ServiceData loaded, const ServiceKeys& serviceKeys)
      : data(std::move(loaded)), sessions(data.accessLifetime, data.refreshLifetime), keys(serviceKeys) {}

  ServiceData data;
  SessionStore sessions;
  SealedFreshness freshness;
  FaultPlan faults;
  RequestJournal journal;
  // Held by reference: the ServiceKeys object must outlive this state.
  const ServiceKeys& keys;
  PkeyPtr foreignUpdateKey = generateKey("ED25519");  // signs manifests no client trusts
  std::map<HostRole, std::string> authorities;  // "127.0.0.1:8443" per host
  std::string controlToken;
  // Must be set before requests are handled, since calling an empty std::function throws.
  std::function<std::int64_t()> now;
  std::function<void()> faultsChanged;  // re-applies host refusals

  // Throws std::out_of_range for a host without an authority; the path must bring its own leading
  // slash.
  std::string url(HostRole host, const std::string& path) const {
    return "https://" + authorities.at(host) + path;
  }
};

}  // namespace orvantis::devservice
