/*
 * Prepares the folder that carries the service's keys from one run to the next. The authority, the
 * sealing key and the two update keys are created once and then read back, so what clients were
 * given stays valid; the server certificate is issued anew on each call, for the names passed in.
 */
#include "tools/devservice/state_folder.h"

#include <nlohmann/json.hpp>

#include "app/core/base64/base64.h"
#include "tools/devservice/certificates.h"
#include "tools/devservice/key_material.h"
#include "tools/devservice/private_file.h"

namespace orvantis::devservice {

namespace fs = std::filesystem;

namespace {

// An existing file wins, and `type` matters only when a key has to be generated.
PkeyPtr keptKey(const fs::path& file, const std::string& type) {
  if (auto pem = readWholeFile(file)) return parsePrivateKeyPem(*pem);
  PkeyPtr key = generateKey(type);
  writePrivateFile(file, privateKeyPem(key.get()));
  return key;
}

IssuedCertificate keptAuthority(const fs::path& certificateFile, const fs::path& keyFile) {
  auto certificate = readWholeFile(certificateFile);
  auto key = readWholeFile(keyFile);
  // Certificate and key belong together, so if either is missing both are replaced, and
  // certificates issued under the old authority no longer chain to the new one.
  if (certificate && key) return {*certificate, *key};
  IssuedCertificate authority = makeCertificateAuthority("Orvantis development CA");
  writePrivateFile(keyFile, authority.privateKeyPem);
  writePrivateFile(certificateFile, authority.certificatePem);
  return authority;
}

}  // namespace

ServiceKeys prepareStateFolder(const fs::path& folder, const std::vector<std::string>& serverNames) {
  fs::create_directories(folder);
  ServiceKeys keys;
  // Made absolute because the path is also published in public-keys.json, whose reader may run in
  // another directory.
  keys.caCertificate = fs::absolute(folder / "ca.pem");
  const IssuedCertificate authority = keptAuthority(keys.caCertificate, folder / "ca-key.pem");
  const IssuedCertificate server = makeServerCertificate(authority, serverNames);
  writePrivateFile(folder / "server-key.pem", server.privateKeyPem);
  writePrivateFile(folder / "server.pem", server.certificatePem);
  keys.caCertificatePem = authority.certificatePem;
  keys.serverCertificatePem = server.certificatePem;
  keys.serverKeyPem = server.privateKeyPem;
  keys.sealing = keptKey(folder / "sealing-key.pem", "X25519");
  keys.updatePrimary = keptKey(folder / "update-primary-key.pem", "ED25519");
  keys.updateRescue = keptKey(folder / "update-rescue-key.pem", "ED25519");

  // Holds only public halves and the CA path, and is rewritten on each call to match the keys in
  // use.
  const nlohmann::ordered_json publicKeys = {
      {"sealing_public_key", base64::encode(rawPublicKey(keys.sealing.get()), base64::Alphabet::urlSafe, base64::Padding::without)},
      {"update_keys",
       {{"primary", base64::encode(rawPublicKey(keys.updatePrimary.get()), base64::Alphabet::urlSafe, base64::Padding::without)},
        {"rescue", base64::encode(rawPublicKey(keys.updateRescue.get()), base64::Alphabet::urlSafe, base64::Padding::without)}}},
      {"ca", keys.caCertificate.string()}};
  writePrivateFile(folder / "public-keys.json", publicKeys.dump(2) + "\n");
  return keys;
}

}  // namespace orvantis::devservice
