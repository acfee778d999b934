// The update manifest is trusted only when it is exactly what was signed, by
// one of the two keys, with a sequence that has not gone back.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "app/core/base64/base64.h"
#include "app/core/security_boundaries/canonical_json.h"
#include "app/core/updates/update_manifest.h"

namespace orvantis::updates {
namespace {

// Builds small manifests, signs them with key pairs made for the test and hands the text to
// UpdateManifest::parseSecure, which answers with a manifest or with nullopt. windowsEntry() and
// manifestToSign() give a valid base that each test alters. When the alteration happens decides
// what is tested: before signedText() the signature is good and the content rules must refuse,
// after it the signature itself must fail. These hosts are the ones the entries' URLs are held
// against.
const ServiceHosts kHosts{.primary = "api.orvantis.example",
                          .cdn = "cdn.orvantis.example",
                          .subscription = "sub.orvantis.example",
                          .siteDomain = "orvantis.example"};

// An Ed25519 key pair of the test's own.
class SigningKey {
 public:
  SigningKey() {
    const std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    // EVP_PKEY_keygen allocates the key into this pointer and leaves it to the caller; key_ takes
    // it over and frees it.
    EVP_PKEY* made = nullptr;
    if (context && EVP_PKEY_keygen_init(context.get()) == 1) EVP_PKEY_keygen(context.get(), &made);
    key_.reset(made);
  }

  std::string publicText() const {
    // A raw Ed25519 public key is 32 bytes, which gives 43 characters of base64 without padding.
    // The keys in UpdateKeys are expected in this form.
    std::vector<std::uint8_t> raw(32);
    std::size_t size = raw.size();
    EVP_PKEY_get_raw_public_key(key_.get(), raw.data(), &size);
    return base64::encode(std::span<const std::uint8_t>(raw), base64::Alphabet::urlSafe, base64::Padding::without);
  }

  std::string sign(const std::string& message) const {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::vector<std::uint8_t> signature(64);
    std::size_t size = signature.size();
    // The digest argument has to be null: Ed25519 hashes the message itself and signs it in a
    // single call, so there are no update and final steps. The signature is 64 bytes, or 86
    // characters once encoded.
    EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get());
    EVP_DigestSign(context.get(), signature.data(), &size, reinterpret_cast<const unsigned char*>(message.data()),
                   message.size());
    return base64::encode(std::span<const std::uint8_t>(signature), base64::Alphabet::urlSafe,
                          base64::Padding::without);
  }

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_{nullptr, &EVP_PKEY_free};
};

// The hash is written in capitals on purpose, so that a test can see the parser turn it into lower
// case.
nlohmann::json windowsEntry() {
  return {{"version", "1.2.0"},
          {"build", 120},
          {"url", "https://cdn.orvantis.example/dl/orvantis-1.2.0-setup.exe"},
          {"sha256", std::string(64, 'A')},
          {"size", 1000},
          {"notes", "Faster connects"},
          {"mandatory", false}};
}

nlohmann::json manifestToSign(int sequence = 7) {
  return {{"version", 2}, {"sequence", sequence}, {"keyId", "primary"}, {"windows", windowsEntry()}};
}

class UpdateManifestTest : public ::testing::Test {
 protected:
  // The signature covers the canonical form of the manifest as it is before the "signature" member
  // is added; signing after adding it would cover different bytes. The manifest is taken by value,
  // so the caller's copy stays unsigned.
  QString signedText(nlohmann::json manifest, const SigningKey& by) const {
    manifest["signature"] = by.sign(security::canonicalJsonValue(manifest));
    return QString::fromStdString(manifest.dump());
  }
  std::optional<UpdateManifest> parse(const QString& text, std::int64_t minimum = 0) const {
    return UpdateManifest::parseSecure(text, minimum, keys_, kHosts);
  }

  SigningKey primary_;
  SigningKey rescue_;
  // Reads the public halves of primary_ and rescue_, so it has to be declared after both.
  UpdateKeys keys_{.primary = primary_.publicText(), .rescue = rescue_.publicText()};
};

TEST_F(UpdateManifestTest, ASignedManifestGivesItsEntryAndSequence) {
  // The minimum equals the manifest's sequence of 7, which is still accepted; only a lower one
  // counts as going back, as the row with 6 against 7 below shows.
  const std::optional<UpdateManifest> manifest = parse(signedText(manifestToSign(), primary_), 7);
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->sequence, 7);
  ASSERT_TRUE(manifest->windows);
  EXPECT_EQ(manifest->windows->build, 120);
  EXPECT_EQ(manifest->windows->sha256, QString(64, u'a'));  // lower-cased
  EXPECT_EQ(manifest->linuxPackage, std::nullopt);

  // The key id chooses the key the signature is checked with, so a manifest naming "rescue" has to
  // be signed by that one.
  nlohmann::json byRescue = manifestToSign();
  byRescue["keyId"] = "rescue";
  EXPECT_TRUE(parse(signedText(byRescue, rescue_)));
}

TEST_F(UpdateManifestTest, EverythingButTheSignedManifestIsRefused) {
  // Changes the manifest first and signs it afterwards, so the signature is valid and a refusal
  // can only come from the rule the row breaks.
  const auto changed = [&](const std::function<void(nlohmann::json&)>& change) {
    nlohmann::json manifest = manifestToSign();
    change(manifest);
    return signedText(manifest, primary_);
  };
  // Here the change comes after signing and the old signature stays. The new URL is still an .exe
  // on the cdn host, so it is the signature that no longer fits.
  nlohmann::json tampered = nlohmann::json::parse(signedText(manifestToSign(), primary_).toStdString());
  tampered["windows"]["url"] = "https://cdn.orvantis.example/dl/setup.exe";
  nlohmann::json claimingPrimary = manifestToSign();
  // Both keys are known to the parser, but a good signature by one does not count under the
  // other's name.
  claimingPrimary["keyId"] = "primary";
  const struct {
    const char* name;
    QString text;
    std::int64_t minimum;
  } cases[] = {
      {"changed after signing", QString::fromStdString(tampered.dump()), 0},
      {"signed by the other key", signedText(claimingPrimary, rescue_), 0},
      {"an older sequence", signedText(manifestToSign(6), primary_), 7},
      {"sequence 0", signedText(manifestToSign(0), primary_), 0},
      {"version 1", changed([](nlohmann::json& m) { m["version"] = 1; }), 0},
      {"an unknown key id", changed([](nlohmann::json& m) { m["keyId"] = "spare"; }), 0},
      {"no entry", changed([](nlohmann::json& m) { m.erase("windows"); }), 0},
      {"an installer of another kind",
       changed([](nlohmann::json& m) { m["windows"]["url"] = "https://cdn.orvantis.example/dl/orvantis-1.2.0.apk"; }),
       0},
      {"an installer off the service's hosts",
       changed([](nlohmann::json& m) { m["windows"]["url"] = "https://example.net/dl/orvantis-1.2.0-setup.exe"; }), 0},
      {"a broken second entry", changed([](nlohmann::json& m) {
         // The Windows entry beside it is complete, yet one broken entry refuses the whole
         // manifest.
         m["linux"] = {{"version", "1"}};
       }),
       0},
      {"a short hash", changed([](nlohmann::json& m) { m["windows"]["sha256"] = "abc"; }), 0},
      {"no size", changed([](nlohmann::json& m) { m["windows"].erase("size"); }), 0},
      {"not JSON", QStringLiteral("{\"version\": 2,"), 0},
      {"not an object", QStringLiteral("[2]"), 0},
      {"empty", QString(), 0},
  };
  // Sequence 0 is refused even with a minimum of 0, so it is not merely compared with the minimum.
  // Broken text must also end in nullopt and not in an exception.
  for (const auto& c : cases) EXPECT_EQ(parse(c.text, c.minimum), std::nullopt) << c.name;
}

TEST_F(UpdateManifestTest, ALinuxPackageEntryIsOfferedAsSuch) {
  nlohmann::json manifest = manifestToSign();
  manifest.erase("windows");
  // The Windows entry serves as the base, since both kinds have the same members; the URL then has
  // to name a .deb. It lies on the site domain this time, the other host that may carry
  // installers.
  nlohmann::json package = windowsEntry();
  package["url"] = "https://orvantis.example/dl/orvantis_1.2.0_amd64.deb";
  manifest["linux"] = package;
  const std::optional<UpdateManifest> parsed = parse(signedText(manifest, primary_));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->windows, std::nullopt);
  ASSERT_TRUE(parsed->linuxPackage);
  EXPECT_EQ(parsed->linuxPackage->url, QStringLiteral("https://orvantis.example/dl/orvantis_1.2.0_amd64.deb"));
}

TEST_F(UpdateManifestTest, ABlankKeyOfTheBuildTrustsNothing) {
  // The manifest is signed correctly by the primary key and names it, so the refusal comes from
  // the blank key alone. Two spaces count as blank, and the rescue key that is still there does
  // not step in.
  const UpdateKeys blank{.primary = "  ", .rescue = keys_.rescue};
  EXPECT_EQ(UpdateManifest::parseSecure(signedText(manifestToSign(), primary_), 0, blank, kHosts), std::nullopt);
}

}  // namespace
}  // namespace orvantis::updates
