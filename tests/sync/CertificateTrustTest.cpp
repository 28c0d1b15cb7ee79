// Downloads over https from nginx on 127.0.0.1, with certificates from CAs of
// the test's own: the certificate and its host name are verified, and an extra
// CA file is trusted along with the system's bundle, never in place of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/LogCapture.h"
#include "support/Nginx.h"
#include "support/TempFolder.h"
#include "support/TestCertificates.h"
#include "sync/HttpClient.h"

namespace tessivar {

namespace {

using testsupport::LogCapture;
using testsupport::Nginx;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::TestAuthority;
using testsupport::WriteFileBytes;

TEST(CertificateTrust, AnHttpsDownloadSucceedsOnlyWithACertificateTheTrustedCasVouchFor) {
  TempFolder files;
  const TestAuthority siteCa(files.Path(), "site-ca");
  const TestAuthority otherCa(files.Path(), "other-ca");
  std::filesystem::create_directories(files.Path() / "site");
  WriteFileBytes(files.Path() / "site" / "ddf.txt", "directory");
  // Names for the CA files a client is given; "" gives none.
  const std::map<std::string, std::string> caFiles = {
      {"", ""},
      {"site-ca", siteCa.Certificate().string()},
      {"other-ca", otherCa.Certificate().string()},
      {"missing", files / "missing.crt"},
  };

  const struct {
    const char* name;
    const char* subjectAltName;
    int days;
    const char* systemBundle;
    const char* extraFile;
    bool downloads;
  } cases[] = {
      {"the extra CA signs the certificate", "IP:127.0.0.1", 2, "", "site-ca", true},
      // The test's CA is none of the system's.
      {"the system's CAs only", "IP:127.0.0.1", 2, "", "", false},
      {"another extra CA", "IP:127.0.0.1", 2, "", "other-ca", false},
      {"the extra CA beside another bundle", "IP:127.0.0.1", 2, "other-ca", "site-ca", true},
      {"the bundle kept beside the extra CA", "IP:127.0.0.1", 2, "site-ca", "other-ca", true},
      // Never the system's bundle alone in its place.
      {"an extra CA file that is missing", "IP:127.0.0.1", 2, "site-ca", "missing", false},
      {"a certificate for another host", "DNS:elsewhere.invalid", 2, "", "site-ca", false},
      {"an expired certificate", "IP:127.0.0.1", -1, "", "site-ca", false},
  };
  int issued = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Nginx nginx(files.Path() / "site", "/", Nginx::Scheme::Https,
                      siteCa.Issue("server" + std::to_string(++issued), c.subjectAltName, c.days));
    const LogCapture log(std::string("info"));
    HttpClient http(
        {}, {}, {.systemBundle = caFiles.at(c.systemBundle), .extraFile = caFiles.at(c.extraFile)});
    const std::string copy = files / "copy";
    EXPECT_EQ(http.Download(nginx.Url("ddf.txt"), copy), c.downloads);
    if (c.downloads) {
      EXPECT_EQ(ReadFileBytes(copy), "directory");
    } else {
      EXPECT_TRUE(log.Find("download of " + nginx.Url("ddf.txt") + " failed").has_value());
    }
  }
}

TEST(CertificateTrust, AnExtraCaFileThatCannotBeReadIsLogged) {
  TempFolder files;
  const LogCapture log(std::string("warning"));
  const HttpClient http({}, {}, {.systemBundle = "", .extraFile = files / "missing.crt"});
  const auto entry = log.Find(files / "missing.crt");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->level, platform::LogLevel::Warning);
}

}  // namespace

}  // namespace tessivar
