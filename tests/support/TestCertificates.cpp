/*
 * Makes an authority, a server certificate signed by it and a self-signed one outside its chain,
 * and leaves them on disk as PEM. The first call to testCertificates constructs the static Made,
 * whose constructor makes keys and certificates and then writes the files; later calls hand out
 * the same paths. Failures that are checked end in fail(), which aborts instead of throwing.
 */
#include "support/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace qvb::test {

namespace {

// OpenSSL objects go back through their own free functions, not delete, so each type held in a
// unique_ptr needs a deleter.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "test certificates: %s failed\n", what);
  std::abort();
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The text values are resolved against these certificates: "hash" digests the subject's public
  // key, and "keyid" looks up the issuer's key identifier. The subject's key must therefore be set
  // before extensions are added.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext || !X509_add_ext(cert, ext, -1)) fail(value);
  // X509_add_ext stored a copy, so this one is still ours to free.
  X509_EXTENSION_free(ext);
}

// A certificate for `key` named `commonName`, signed by `issuerKey` as
// `issuer` (itself when null). An authority, or a server of 127.0.0.1.
Cert makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool authority,
                     long serial) {
  Cert cert(X509_new());
  if (!cert) fail("X509_new");
  // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Valid from an hour ago, which leaves room for a clock slightly behind, until 30 days from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1,
                             -1, 0);
  // Without an issuer the certificate names itself, which works only because its subject is
  // already filled in.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  // Added before "keyid" below, which reads the issuer's identifier; in a self-signed certificate
  // that is this one.
  addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  if (authority) {
    addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid");
  }
  // Signing comes last because the signature covers all the fields and extensions set above.
  if (!X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256())) fail("X509_sign");
  return cert;
}

Key makeKey() {
  Key key(EVP_EC_gen("P-256"));
  if (!key) fail("EVP_EC_gen");
  return key;
}

void writeCertificates(const std::filesystem::path& file, std::initializer_list<X509*> certs) {
  FILE* out = std::fopen(file.c_str(), "w");
  if (!out) fail("writing a certificate");
  for (X509* cert : certs)
    if (!PEM_write_X509(out, cert)) fail("PEM_write_X509");
  std::fclose(out);
}

void writeKey(const std::filesystem::path& file, EVP_PKEY* key) {
  FILE* out = std::fopen(file.c_str(), "w");
  // No cipher and no passphrase: the key is stored in clear, so a server can load it without a
  // prompt.
  if (!out || !PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr)) fail("writing a key");
  std::fclose(out);
}

// The files, made in place; the folder goes with the program.
struct Made {
  Made();
  ~Made() {
    // The error_code form keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  Made(const Made&) = delete;
  Made& operator=(const Made&) = delete;

  std::filesystem::path dir;
  TestCertificates files;
};

// The process id keeps test programs that run at the same time in separate folders.
Made::Made() : dir(std::filesystem::temp_directory_path() / ("qvb-test-ca-" + std::to_string(getpid()))) {
  std::filesystem::create_directories(dir);
  TestCertificates& f = files;
  f.caFile = dir / "ca.pem";
  f.serverCertFile = dir / "server.pem";
  f.serverKeyFile = dir / "server-key.pem";
  f.untrustedCertFile = dir / "untrusted.pem";
  f.untrustedKeyFile = dir / "untrusted-key.pem";

  Key caKey = makeKey();
  Cert ca = makeCertificate(caKey.get(), "qvb test authority", nullptr, nullptr, true, 1);
  Key serverKey = makeKey();
  Cert server = makeCertificate(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), false, 2);
  Key loneKey = makeKey();
  // Same name and addresses as the server's certificate, but signed with its own key, so a client
  // that trusts only the authority finds no path to it.
  Cert lone = makeCertificate(loneKey.get(), "127.0.0.1", nullptr, nullptr, false, 3);

  writeCertificates(f.caFile, {ca.get()});
  // The server's own certificate goes first and its issuer after it, the order a TLS chain file
  // requires.
  writeCertificates(f.serverCertFile, {server.get(), ca.get()});
  writeKey(f.serverKeyFile, serverKey.get());
  writeCertificates(f.untrustedCertFile, {lone.get()});
  writeKey(f.untrustedKeyFile, loneKey.get());
}

}  // namespace

const TestCertificates& testCertificates() {
  // A function-local static is constructed once even when several threads arrive together; the
  // others wait for it.
  static const Made made;
  return made.files;
}

}  // namespace qvb::test
