/*
 * Decides whether a manifest text may be believed. The text is parsed, its version, sequence and
 * key id are checked, the platform entries are read, and the Ed25519 signature is verified last,
 * over the canonical form of the same JSON the entries came from. A failed step gives no manifest
 * at all, so a caller never sees a partly accepted one, and exceptions from parsing end the same
 * way.
 */
#include "app/core/updates/update_manifest.h"

#include <openssl/evp.h>

#include <QUrl>

#include <memory>
#include <vector>

#include "app/core/base64/base64.h"
#include "app/core/build_settings/build_settings.h"
#include "app/core/security_boundaries/canonical_json.h"
#include "app/core/service_answers/json_fields.h"

namespace orvantis::updates {
namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;

// Base64url with its padding optional: padded to whole groups, then read strictly.
std::optional<std::vector<std::uint8_t>> decodePaddable(std::string text) {
  while (text.size() % 4 != 0) text.push_back('=');
  // A 32-byte key written as 43 characters gets one "=" to reach 44, and a 64-byte signature
  // written as 86 gets two to reach 88.
  return base64::decodeUrlStrict(text, base64::Padding::with);
}

bool verifies(const std::vector<std::uint8_t>& key, const std::vector<std::uint8_t>& signature,
              const std::string& message) {
  const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publicKey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()), &EVP_PKEY_free);
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!publicKey || !context) return false;
  // Ed25519 signs the message itself: no digest is named.
  if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1) return false;
  // OpenSSL returns 1 only for a match; 0 or a negative value means mismatch or error, so a plain
  // truth test would take an error for success.
  return EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

// A present, non-null entry must be valid and its installer of the
// platform's kind; an absent or null one is simply not offered.
bool readEntry(const nlohmann::json& manifest, const char* key, const char* suffix, const ServiceHosts& hosts,
               std::optional<UpdateInfo>& entry, bool& any) {
  const auto member = manifest.find(key);
  if (member == manifest.end() || member->is_null()) return true;
  entry = UpdateInfo::fromSecureJson(*member, hosts);
  // Only the URL's path is compared, so a query after "setup.exe" does not matter. The match is
  // case-sensitive: "setup.EXE" is refused.
  if (!entry || !QUrl(entry->url).path().endsWith(QLatin1String(suffix))) return false;
  any = true;
  return true;
}

std::optional<UpdateManifest> parse(const QString& text, std::int64_t minimumSequence, const UpdateKeys& keys,
                                    const ServiceHosts& hosts) {
  const nlohmann::json document = nlohmann::json::parse(text.toStdString());
  // A missing version is an empty optional, which never equals 2, so it is refused as well.
  if (!document.is_object() || answers::optionalInteger(document, "version") != 2) return std::nullopt;
  const std::optional<std::int64_t> sequence = answers::optionalInteger(document, "sequence");
  // An equal sequence passes, so the same manifest can be read again: with a minimum of 7, 7 is
  // accepted and 6 refused.
  if (!sequence || *sequence <= 0 || *sequence < minimumSequence) return std::nullopt;

  const std::optional<QString> keyId = answers::optionalText(document, "keyId");
  const std::optional<QString> signature = answers::optionalText(document, "signature");
  // An unknown or absent key id leaves the pointer null, and the test below refuses it. The
  // manifest only picks between the build's own keys; it cannot bring one.
  const std::string* keyText = keyId == u"primary" ? &keys.primary : keyId == u"rescue" ? &keys.rescue : nullptr;
  if (keyText == nullptr || keyText->find_first_not_of(" \t\r\n") == std::string::npos || !signature ||
      signature->isEmpty()) {
    return std::nullopt;
  }

  // A signature cannot cover itself, so it is taken out before the canonical text is made.
  // Everything else stays in, including keyId and sequence, so changing either breaks the
  // signature.
  nlohmann::json signedPart = document;
  signedPart.erase("signature");

  UpdateManifest manifest{.sequence = *sequence};
  // Checked like the others but not handed on: a malformed Android entry refuses the whole
  // manifest, and a valid one alone is enough to count as an offer.
  std::optional<UpdateInfo> android;
  bool any = false;
  if (!readEntry(signedPart, "windows", ".exe", hosts, manifest.windows, any) ||
      !readEntry(signedPart, "linux", ".deb", hosts, manifest.linuxPackage, any) ||
      !readEntry(signedPart, "android", ".apk", hosts, android, any) || !any) {
    return std::nullopt;
  }

  const std::optional<std::vector<std::uint8_t>> key = decodePaddable(*keyText);
  const std::optional<std::vector<std::uint8_t>> signatureBytes = decodePaddable(signature->toStdString());
  if (!key || key->size() != kKeyBytes || !signatureBytes || signatureBytes->size() != kSignatureBytes) {
    return std::nullopt;
  }
  // The bytes verified here must match what the signer produced, so a change to the canonical form
  // would refuse manifests signed under the old one.
  if (!verifies(*key, *signatureBytes, security::canonicalJsonValue(signedPart))) return std::nullopt;
  return manifest;
}

}  // namespace

UpdateKeys UpdateKeys::fromBuildSettings() {
  return {.primary = std::string(build_settings::kUpdateKeyPrimary),
          .rescue = std::string(build_settings::kUpdateKeyRescue)};
}

std::optional<UpdateManifest> UpdateManifest::parseSecure(const QString& text, std::int64_t minimumSequence,
                                                          const UpdateKeys& keys, const ServiceHosts& hosts) {
  try {
    return parse(text, minimumSequence, keys, hosts);
  } catch (...) {
    // Malformed JSON or text the canonical form cannot hold: not a manifest.
    return std::nullopt;
  }
}

}  // namespace orvantis::updates
