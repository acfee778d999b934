/*
 * Builds the update manifest from the release in the service state, signs its canonical form and
 * returns it as text. The canonical text serves only as the signed message: the result is a plain
 * dump in insertion order, so a verifier must take `signature` out and canonicalise the rest
 * again.
 */
#include "tools/devservice/update_manifest.h"

#include <QString>
#include <map>
#include <stdexcept>
#include <vector>

#include "app/core/base64/base64.h"

namespace orvantis::devservice {
namespace {

// Ed25519 takes the whole message in one call and no separate digest, hence the null digest
// argument. `length` goes in as the buffer's capacity and comes out as the bytes written.
std::vector<std::uint8_t> signEd25519(EVP_PKEY* key, const std::string& message) {
  DigestContextPtr context(EVP_MD_CTX_new());
  std::size_t length = 64;
  std::vector<std::uint8_t> signature(length);
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key) != 1 ||
      EVP_DigestSign(context.get(), signature.data(), &length,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
    throw std::runtime_error("manifest signing failed");
  }
  signature.resize(length);
  return signature;
}

}  // namespace

std::string canonicalJson(const nlohmann::ordered_json& value) {
  if (value.is_array()) {
    std::string list = "[";
    for (const auto& element : value) list += (list.size() > 1 ? "," : "") + canonicalJson(element);
    return list + "]";
  }
  if (!value.is_object()) return value.dump();
  // Keyed by UTF-16: its order differs from UTF-8's (and so from the plain
  // json type's sorted map) for keys beyond U+FFFF against U+E000..U+FFFF.
  std::map<std::u16string, std::string> members;
  for (const auto& [key, member] : value.items()) {
    // The UTF-16 key only sorts; the written key is dumped as JSON so that quotes in it stay
    // escaped.
    members[QString::fromStdString(key).toStdU16String()] = nlohmann::json(key).dump() + ":" + canonicalJson(member);
  }
  std::string object = "{";
  for (const auto& member : members) object += (object.size() > 1 ? "," : "") + member.second;
  return object + "}";
}

std::optional<std::string> signedUpdateManifest(const ServiceState& state) {
  if (!state.data.update) return std::nullopt;
  const UpdateRelease& release = *state.data.update;
  nlohmann::ordered_json manifest = {{"version", 2}, {"sequence", release.sequence}, {"keyId", release.keyId}};
  for (const UpdateEntry& entry : release.entries) {
    nlohmann::ordered_json published = entry.published;
    if (!published.contains("url")) published["url"] = state.url(HostRole::cdn, entry.path);
    manifest[entry.platform] = published;
  }
  // The key follows `signWith`, not `keyId`, so a manifest can name one key and be signed by
  // another.
  EVP_PKEY* key = release.signWith == SigningKey::primary  ? state.keys.updatePrimary.get()
                  : release.signWith == SigningKey::rescue ? state.keys.updateRescue.get()
                                                           : state.foreignUpdateKey.get();
  // The right side is evaluated first, so the signed text is made before `signature` exists in the
  // manifest.
  manifest["signature"] =
      base64::encode(signEd25519(key, canonicalJson(manifest)), base64::Alphabet::urlSafe, base64::Padding::without);
  return manifest.dump();
}

}  // namespace orvantis::devservice
