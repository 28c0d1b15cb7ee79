#pragma once

#include <filesystem>
#include <string>

namespace tessivar {

namespace testsupport {

// A server certificate and its private key, PEM files.
struct ServerCertificate {
  std::filesystem::path certificate;
  std::filesystem::path key;
};

// A certificate authority of the test's own, made with the openssl program,
// and the server certificates it signs; every file in `folder`.
class TestAuthority {
 public:
  TestAuthority(std::filesystem::path folder, std::string name);

  // The CA's certificate: what a client is told to trust.
  const std::filesystem::path& Certificate() const { return certificate_; }

  // A certificate for `subjectAltName` ("IP:127.0.0.1", "DNS:elsewhere.invalid")
  // signed by this CA and valid for `days` from now; a negative count gives
  // one that has already expired. `name` names its files.
  ServerCertificate Issue(const std::string& name, const std::string& subjectAltName,
                          int days = 2) const;

 private:
  std::filesystem::path folder_;
  std::string name_;
  std::filesystem::path certificate_;
  std::filesystem::path key_;
};

}  // namespace testsupport

}  // namespace tessivar
