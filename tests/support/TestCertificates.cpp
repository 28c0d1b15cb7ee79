/*
 * Runs the openssl program to make a certificate authority and the server certificates it signs.
 * The constructor writes a self-signed CA certificate and its key, and Issue reads both again for
 * each signature, so they must stay in the folder while certificates are issued. A run that exits
 * with a non-zero code ends in an exception carrying openssl's error output.
 */
#include "support/TestCertificates.h"

#include <atomic>
#include <stdexcept>
#include <utility>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace testsupport {

namespace {

// Small keys that every TLS library takes.
const std::vector<std::string> kNewKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                                       "-nodes"};

void RunOpenssl(std::vector<std::string> arguments) {
  const ChildProcess::Ended ended =
      RunProgram(TESSIVAR_OPENSSL_PROGRAM, {.arguments = std::move(arguments)});
  if (ended.exitCode != 0) throw std::runtime_error("openssl failed: " + ended.errors);
}

std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

}  // namespace

// The two paths are built from the members, not the moved-from parameters; this relies on folder_
// and name_ being declared first.
TestAuthority::TestAuthority(std::filesystem::path folder, std::string name)
    : folder_(std::move(folder)),
      name_(std::move(name)),
      certificate_(folder_ / (name_ + ".crt")),
      key_(folder_ / (name_ + ".key")) {
  RunOpenssl(Joined(Joined({"req", "-x509"}, kNewKey),
                    {"-keyout", key_.string(), "-out", certificate_.string(), "-days", "2", "-subj",
                     "/CN=" + name_, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                     "keyUsage=critical,keyCertSign,cRLSign"}));
}

// Makes a key and a signing request, then has the CA sign it. `name` must differ from the
// authority's own in this folder, or the CA's files are overwritten.
ServerCertificate TestAuthority::Issue(const std::string& name, const std::string& subjectAltName,
                                       int days) const {
  ServerCertificate issued{folder_ / (name + ".crt"), folder_ / (name + ".key")};
  const std::filesystem::path request = folder_ / (name + ".csr");
  const std::filesystem::path extensions = folder_ / (name + ".ext");
  RunOpenssl(Joined(Joined({"req", "-new"}, kNewKey), {"-keyout", issued.key.string(), "-out",
                                                       request.string(), "-subj", "/CN=" + name}));
  // The signing step takes the extensions from this file; the request carries no subjectAltName.
  WriteFileBytes(extensions, "subjectAltName=" + subjectAltName +
                                 "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
  // Shared by all authorities in the process, so no two certificates get the same serial; the
  // first is 1001.
  static std::atomic<int> serial = 1000;
  RunOpenssl({"x509", "-req", "-in", request.string(), "-CA", certificate_.string(), "-CAkey",
              key_.string(), "-set_serial", std::to_string(++serial), "-days", std::to_string(days),
              "-extfile", extensions.string(), "-out", issued.certificate.string()});
  return issued;
}

}  // namespace testsupport

}  // namespace tessivar
