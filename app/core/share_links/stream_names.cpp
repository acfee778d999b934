/*
 * Maps transport and security names to enum values and back. Reading folds case and aliases while
 * writing has one name per value, so "WebSocket" read and written again becomes "ws".
 */
#include "app/core/share_links/stream_names.h"

#include "app/core/share_links/text_rules.h"

namespace orvantis::links {

std::optional<Transport> TransportFromName(std::string_view name) {
  const std::string lower = Lowercase(name);
  // An absent name means the default, while an unknown one gives no value, so callers can tell the
  // two apart.
  if (lower.empty() || lower == "tcp" || lower == "raw") return Transport::kTcp;
  if (lower == "ws" || lower == "websocket") return Transport::kWebSocket;
  if (lower == "grpc") return Transport::kGrpc;
  if (lower == "httpupgrade") return Transport::kHttpUpgrade;
  if (lower == "xhttp" || lower == "splithttp") return Transport::kXhttp;
  return std::nullopt;
}

std::string_view TransportName(Transport transport) {
  switch (transport) {
    case Transport::kTcp:
      return "tcp";
    case Transport::kWebSocket:
      return "ws";
    case Transport::kGrpc:
      return "grpc";
    case Transport::kHttpUpgrade:
      return "httpupgrade";
    case Transport::kXhttp:
      return "xhttp";
  }
  // Reached only by a value outside the enumerators; a new transport needs its own case above, or
  // it would be written as "tcp".
  return "tcp";
}

std::optional<Security> SecurityFromName(std::string_view name) {
  const std::string lower = Lowercase(name);
  if (lower.empty() || lower == "none") return Security::kNone;
  if (lower == "tls") return Security::kTls;
  if (lower == "reality") return Security::kReality;
  return std::nullopt;
}

std::string_view SecurityName(Security security) {
  switch (security) {
    case Security::kNone:
      return "none";
    case Security::kTls:
      return "tls";
    case Security::kReality:
      return "reality";
  }
  return "none";
}

}  // namespace orvantis::links
