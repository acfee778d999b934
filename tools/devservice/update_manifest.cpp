#include "tools/devservice/update_manifest.h"

#include <stdexcept>
#include <vector>

#include "tools/devservice/base64url.h"

namespace orvantis::devservice {
namespace {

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
  // The plain json type keeps object keys in a sorted map and dumps compactly.
  return nlohmann::json::parse(value.dump()).dump();
}

std::optional<std::string> signedUpdateManifest(const ServiceState& state) {
  const auto& update = state.data.update;
  if (!update.is_object()) return std::nullopt;
  nlohmann::ordered_json manifest = {{"version", 2},
                                     {"sequence", update.value("sequence", 1)},
                                     {"keyId", update.value("key_id", "primary")}};
  if (update.contains("windows")) {
    nlohmann::ordered_json entry = update.at("windows");
    if (entry.contains("path")) {
      entry["url"] = state.url(HostRole::primary, entry.at("path").get<std::string>());
      entry.erase("path");
    }
    manifest["windows"] = entry;
  }
  EVP_PKEY* key = manifest["keyId"] == "rescue" ? state.keys.updateRescue.get() : state.keys.updatePrimary.get();
  manifest["signature"] = encodeBase64Url(signEd25519(key, canonicalJson(manifest)));
  return manifest.dump();
}

}  // namespace orvantis::devservice
