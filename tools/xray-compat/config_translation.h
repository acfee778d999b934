#pragma once
// Turns an xray configuration into one v2ray 4.34 runs with the same meaning.
//
// What changes (everything else passes through untouched, in its order):
// - `api.listen` "H:P": v2ray's api has no listener of its own, so the api
//   gets a dokodemo-door inbound on H:P under the api's tag and a routing
//   rule, placed first, that sends that inbound to the api.
// - `metrics`: v2ray 4.34 has no metrics endpoint; the adapter serves it
//   itself (see metrics_plan.h), so the member is left out.
// - dropped because v2ray 4.34 lacks the feature: `log.dnsLog`, VLESS users'
//   `flow`, sniffing's `routeOnly` and `metadataOnly`, tlsSettings'
//   `fingerprint`, and sniffing destOverride values other than "http" and
//   "tls" (v2ray refuses "quic" and "fakedns"). Sniffing that is
//   `metadataOnly` is turned off: v2ray has no metadata sniffer.
// - refused: a stream `security` other than none or tls (v2ray silently
//   ignores unknown ones, such as "reality", and would send plain traffic),
//   and transports v2ray 4.34 does not have (xhttp, splithttp, httpupgrade,
//   grpc, raw, ...).

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace orvantis::xray_compat {

// Thrown for a configuration v2ray cannot run with the same meaning.
class UntranslatableConfig : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

nlohmann::ordered_json TranslateConfig(nlohmann::ordered_json config);

}  // namespace orvantis::xray_compat
