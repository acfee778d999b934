#pragma once
// The test certificate authority and the server certificate it signs.

#include <string>
#include <vector>

namespace orvantis::devservice {

struct IssuedCertificate {
  std::string certificatePem;
  std::string privateKeyPem;
};

IssuedCertificate makeCertificateAuthority(const std::string& commonName);

// `names` are IP addresses or DNS names; each becomes a subject alternative name.
IssuedCertificate makeServerCertificate(const IssuedCertificate& authority,
                                        const std::vector<std::string>& names);

}  // namespace orvantis::devservice
