#pragma once
// A certificate authority of the test run and a server certificate it signs
// for 127.0.0.1 and localhost, made with OpenSSL the first time a test asks,
// as PEM files in a temporary folder removed when the test program ends.
// Settings::trustedCa (and HttpClient::setTrustedCaFile) take caFile(), so the
// app speaks https to the tests' local servers and to nothing it does not
// trust. Any thread.

#include <filesystem>

namespace qvb::test {

struct TestCertificates {
  // The authority's certificate: what a client trusts.
  std::filesystem::path caFile;
  // The server's certificate (with the authority's after it) and its key.
  std::filesystem::path serverCertFile;
  std::filesystem::path serverKeyFile;
  // A certificate for 127.0.0.1 that signs itself, for a server no client
  // trusts.
  std::filesystem::path untrustedCertFile;
  std::filesystem::path untrustedKeyFile;
};

// Made once per test program; aborts the program when OpenSSL fails.
const TestCertificates& testCertificates();

// The authority's PEM file, for Settings::trustedCa.
inline std::filesystem::path testCaFile() { return testCertificates().caFile; }

}  // namespace qvb::test
