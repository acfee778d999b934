/*
 * Issues a self-signed certificate authority and the server certificates signed by it, each
 * returned as PEM text together with its private key. Both start from newCertificate, which leaves
 * the issuer and the signature to the caller. The signature covers everything else, so issuer name
 * and extensions must be in place before X509_sign. Failures of the checked steps are thrown as
 * std::runtime_error.
 */
#include "tools/devservice/certificates.h"

#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <QHostAddress>
#include <QString>
#include <stdexcept>

#include "tools/devservice/key_material.h"

namespace orvantis::devservice {
namespace {

constexpr long kDay = 24L * 60 * 60;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("certificate: ") + what);
}

// Builds an extension from its OpenSSL configuration text. The context names both certificates
// because some values are derived from them: "hash" from the subject's key, "keyid" from the
// issuer. For a self-signed certificate both are the same object.
void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  check(extension != nullptr, "extension");
  const bool added = X509_add_ext(certificate, extension, -1) == 1;
  // X509_add_ext stores a copy, so this one is freed here, and before the check so that a throw
  // does not leak it.
  X509_EXTENSION_free(extension);
  check(added, "add extension");
}

X509Ptr newCertificate(EVP_PKEY* key, const std::string& commonName, long validFromSeconds,
                       long validDays) {
  X509Ptr certificate(X509_new());
  check(certificate != nullptr, "allocate");
  // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
  check(X509_set_version(certificate.get(), 2) == 1, "version");
  // Random serials need no counter kept between runs; 127 random bits make a repeat very unlikely.
  unsigned char serial[16];
  check(RAND_bytes(serial, sizeof serial) == 1, "serial");
  serial[0] &= 0x7F;  // a positive serial number
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  check(BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get())) != nullptr, "serial");
  BN_free(number);
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), validFromSeconds);
  // Both limits are offsets from now, so validDays is not counted from the start date. With -kDay
  // and 90 the certificate runs from yesterday to 90 days ahead, 91 days in total.
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), validDays * kDay);
  check(X509_set_pubkey(certificate.get(), key) == 1, "public key");
  X509_NAME* name = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>("Orvantis development"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  return certificate;
}

std::string certificatePem(X509* certificate) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  check(PEM_write_bio_X509(bio.get(), certificate) == 1, "encode");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  // The data belongs to the BIO, so it is copied into the string before the BIO is released.
  return std::string(data, static_cast<std::size_t>(size));
}

X509Ptr parseCertificate(const std::string& pem) {
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  X509Ptr certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  check(certificate != nullptr, "parse authority");
  return certificate;
}

std::string alternativeNames(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) {
    if (!list.empty()) list += ",";
    const bool isAddress = !QHostAddress(QString::fromStdString(name)).isNull();
    list += (isAddress ? "IP:" : "DNS:") + name;
  }
  return list;
}

}  // namespace

IssuedCertificate makeCertificateAuthority(const std::string& commonName) {
  PkeyPtr key = generateKey("EC");
  X509Ptr certificate = newCertificate(key.get(), commonName, -kDay, 3650);
  // Subject and issuer are the same name, which together with signing by its own key makes this a
  // root.
  check(X509_set_issuer_name(certificate.get(), X509_get_subject_name(certificate.get())) == 1, "issuer");
  addExtension(certificate.get(), certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
  addExtension(certificate.get(), certificate.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // Server certificates refer to this identifier: their "keyid:always" fails if the authority
  // carries none.
  addExtension(certificate.get(), certificate.get(), NID_subject_key_identifier, "hash");
  check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "sign");
  return {certificatePem(certificate.get()), privateKeyPem(key.get())};
}

// The authority is parsed from its PEM on each call, and the server gets a new key of its own. The
// first name also becomes the common name, so the list must not be empty; all names go into the
// alternative names, which is where current TLS clients look.
IssuedCertificate makeServerCertificate(const IssuedCertificate& authority,
                                        const std::vector<std::string>& names) {
  check(!names.empty(), "no names");
  X509Ptr issuer = parseCertificate(authority.certificatePem);
  PkeyPtr issuerKey = parsePrivateKeyPem(authority.privateKeyPem);
  PkeyPtr key = generateKey("EC");
  // A day of slack for clocks; renewed at every start, so a short life is enough.
  X509Ptr certificate = newCertificate(key.get(), names.front(), -kDay, 90);
  // Has to equal the authority's subject, since that is how a verifier finds the certificate that
  // signed this one.
  check(X509_set_issuer_name(certificate.get(), X509_get_subject_name(issuer.get())) == 1, "issuer");
  addExtension(certificate.get(), issuer.get(), NID_basic_constraints, "critical,CA:FALSE");
  addExtension(certificate.get(), issuer.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
  addExtension(certificate.get(), issuer.get(), NID_ext_key_usage, "serverAuth");
  addExtension(certificate.get(), issuer.get(), NID_subject_alt_name, alternativeNames(names));
  addExtension(certificate.get(), issuer.get(), NID_authority_key_identifier, "keyid:always");
  // Signed with the authority's key, while the key returned below is the server's own.
  check(X509_sign(certificate.get(), issuerKey.get(), EVP_sha256()) > 0, "sign");
  return {certificatePem(certificate.get()), privateKeyPem(key.get())};
}

}  // namespace orvantis::devservice
