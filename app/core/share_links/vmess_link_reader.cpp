// vmess://Base64({"v":"2","ps":..,"add":..,"port":..,"id":..,"aid":..,"scy":..,
//                 "net":..,"type":..,"host":..,"path":..,"tls":..,"sni":..,"alpn":..,"fp":..})
// Numbers may come as JSON numbers or as texts.

#include <nlohmann/json.hpp>

#include "app/core/base64/base64.h"
#include "app/core/share_links/scheme_readers.h"
#include "app/core/share_links/stream_names.h"
#include "app/core/share_links/text_rules.h"

namespace orvantis::links {
namespace {

using Json = nlohmann::json;

// Gives 443 and "443" alike as "443". A missing key, a negative or fractional number, a boolean,
// null, an array or an object gives an empty text, so callers see them all as "not given".
std::string TextOf(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return {};
  if (found->is_string()) return found->get<std::string>();
  if (found->is_number_unsigned()) return std::to_string(found->get<std::uint64_t>());
  return {};
}

}  // namespace

std::optional<ServerProfile> ReadVmessLink(std::string_view link) {
  // The link must contain "://". Anything from '#' on is cut off before decoding; the remark comes
  // from "ps" instead.
  std::string_view payload = link.substr(link.find("://") + 3);
  payload = payload.substr(0, payload.find('#'));
  const auto decoded = base64::decodeLenient(payload);
  if (!decoded) return std::nullopt;
  // With exceptions turned off, malformed JSON comes back as a discarded value, which is_object()
  // rejects just like a valid array or number.
  const Json object = Json::parse(*decoded, nullptr, false);
  if (!object.is_object()) return std::nullopt;

  ServerProfile profile;
  profile.protocol = Protocol::kVmess;
  profile.remark = TextOf(object, "ps");
  profile.address = TextOf(object, "add");
  const auto port = ParsePort(TextOf(object, "port"));
  if (!port) return std::nullopt;
  profile.port = *port;
  profile.id = TextOf(object, "id");
  const std::string alter_id = TextOf(object, "aid");
  // A missing "aid" keeps the default 0, while a given one outside the range, such as "70000",
  // rejects the link.
  if (!alter_id.empty()) {
    const auto value = ParseBoundedInt(alter_id, 0, 65535);
    if (!value) return std::nullopt;
    profile.alter_id = *value;
  }
  profile.method = TextOf(object, "scy");

  StreamOptions& stream = profile.stream;
  const auto transport = TransportFromName(TextOf(object, "net"));
  if (!transport) return std::nullopt;
  stream.transport = *transport;
  // The meaning of "type" depends on the transport: for TCP it is a header disguise, which is
  // refused unless empty or "none"; for grpc and xhttp it is the mode, where "none" leaves the
  // mode empty; for the others it is ignored.
  const std::string type = Lowercase(TextOf(object, "type"));
  if (stream.transport == Transport::kTcp && !type.empty() && type != "none") return std::nullopt;
  const bool has_mode = stream.transport == Transport::kGrpc || stream.transport == Transport::kXhttp;
  if (has_mode && type != "none") stream.mode = type;
  stream.host = TextOf(object, "host");
  // grpc carries its service name in "path".
  if (stream.transport == Transport::kGrpc) {
    stream.service_name = TextOf(object, "path");
  } else {
    stream.path = TextOf(object, "path");
  }
  // An empty or missing "tls" reads as no security, but an unknown name rejects the link rather
  // than quietly dropping encryption.
  const auto security = SecurityFromName(TextOf(object, "tls"));
  if (!security) return std::nullopt;
  stream.security = *security;
  stream.sni = TextOf(object, "sni");
  stream.fingerprint = TextOf(object, "fp");
  stream.alpn = SplitList(TextOf(object, "alpn"), ',');
  return profile;
}

}  // namespace orvantis::links
