#pragma once
// The folder where the service keeps what it generates: the test CA, the
// server certificate, the sealing key pair and the two update-signing keys.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/devservice/openssl_handles.h"

namespace orvantis::devservice {

struct ServiceKeys {
  std::filesystem::path caCertificate;
  std::string serverCertificatePem;
  std::string serverKeyPem;
  std::string caCertificatePem;
  PkeyPtr sealing;        // X25519
  PkeyPtr updatePrimary;  // Ed25519, key id "primary"
  PkeyPtr updateRescue;   // Ed25519, key id "rescue"
};

// Keys and the CA are made once and kept; the server certificate is issued
// again at every start so it always names exactly `serverNames`. Also writes
// public-keys.json with the public halves for the application's build.
ServiceKeys prepareStateFolder(const std::filesystem::path& folder,
                               const std::vector<std::string>& serverNames);

}  // namespace orvantis::devservice
